/*
 * Puts seven fields of a row into a JSON object that keeps src first and how last.
 */
#include "engine/row.h"

namespace engine {

nlohmann::ordered_json Row::toJson() const
{
    return {{"src", src.toStdString()}, {"code", code.toStdString()}, {"name", name.toStdString()},
            {"qty", qty.toStdString()}, {"unit", unit.toStdString()}, {"score", score},
            {"how", how.toStdString()}};
}

}  // namespace engine

/*
 * Builds a JSON object whose keys stay in the order written here, with the texts converted to
 * UTF-8.
 */
#include "engine/row_json.h"

namespace engine {

nlohmann::ordered_json rowToJson(const Row &row)
{
    return {{"src", row.src.toStdString()}, {"code", row.code.toStdString()}, {"name", row.name.toStdString()},
            {"qty", row.qty.toStdString()}, {"unit", row.unit.toStdString()}, {"score", row.score},
            {"how", row.how.toStdString()}};
}

}  // namespace engine

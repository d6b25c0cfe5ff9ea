#include "engine/catalog_item.h"

#include "engine/canon_p.h"
#include "engine/line_preparation_p.h"
#include "engine/text_keys.h"

#include <QStringList>
#include <cmath>

namespace engine {

std::optional<double> validPiecesPerBox(std::optional<double> value)
{
    if (value && std::isfinite(*value) && *value > 0)
        return value;
    return std::nullopt;
}

Item::Item(Fields fields)
    : m_fields(std::move(fields))
    , m_nname(oneScript(m_fields.name))
    , m_cname(canonOfOneScript(m_nname))
    , m_hay(QStringList{m_nname, m_cname, norm(m_fields.code), norm(m_fields.aux), norm(m_fields.factory),
                        norm(m_fields.barcode)}
                .join(u' '))
    , m_words(meaningfulOfCanon(m_cname))
{
    m_fields.piecesPerBox = validPiecesPerBox(m_fields.piecesPerBox);
}

Item Item::withPiecesPerBox(std::optional<double> piecesPerBox) const
{
    Item changed = *this;
    changed.m_fields.piecesPerBox = validPiecesPerBox(piecesPerBox);
    return changed;
}

}  // namespace engine

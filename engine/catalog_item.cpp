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

namespace {

// nname, cname and the norm of the four codes, joined by spaces in one buffer of its size.
QString searchText(const QString &nname, const QString &cname, const Item::Fields &fields)
{
    const QString codes[] = {norm(fields.code), norm(fields.aux), norm(fields.factory), norm(fields.barcode)};
    qsizetype size = nname.size() + 1 + cname.size();
    for (const QString &code : codes)
        size += 1 + code.size();
    QString hay;
    hay.reserve(size);
    hay += nname;
    hay += u' ';
    hay += cname;
    for (const QString &code : codes) {
        hay += u' ';
        hay += code;
    }
    return hay;
}

}  // namespace

Item::Item(Fields fields, SharedWords *sharedWords)
    : m_fields(std::move(fields))
    , m_nname(oneScript(m_fields.name))
    , m_cname(canonOfOneScript(m_nname))
    , m_hay(searchText(m_nname, m_cname, m_fields))
    , m_words(meaningfulOfCanon(m_cname, sharedWords))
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

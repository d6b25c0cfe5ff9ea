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

// The norm of the four codes joined by spaces, in one buffer of its size.
QString codesNorm(const Item::Fields &fields)
{
    const QString codes[] = {norm(fields.code), norm(fields.aux), norm(fields.factory), norm(fields.barcode)};
    qsizetype size = qsizetype(std::size(codes)) - 1;
    for (const QString &code : codes)
        size += code.size();
    QString joined;
    joined.reserve(size);
    for (const QString &code : codes) {
        if (&code != codes)
            joined += u' ';
        joined += code;
    }
    return joined;
}

}  // namespace

Item::Item(Fields fields, SharedWords *sharedWords)
    : m_fields(std::move(fields))
    , m_nname(oneScript(m_fields.name))
    , m_cname(canonOfOneScript(m_nname))
    , m_codesNorm(codesNorm(m_fields))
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

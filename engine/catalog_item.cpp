/*
 * Derives an item's comparison texts once, at construction, and searches its codes. Codes equal to
 * their norm are marked in a bit mask and searched in place; the rest are searched through one
 * joined text.
 */
#include "engine/catalog_item.h"

#include "engine/catalog_words_p.h"
#include "engine/text_keys.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace engine {

std::optional<double> validPiecesPerBox(std::optional<double> value)
{
    if (value && std::isfinite(*value) && *value > 0)
        return value;
    return std::nullopt;
}

namespace {

// The order fixes which bit of the plain-code mask belongs to which code; the pointers are good
// only while the fields live.
std::array<const QString *, 4> codesOf(const Item::Fields &fields)
{
    return {&fields.code, &fields.aux, &fields.factory, &fields.barcode};
}

// The norms of the codes that are not their own norm, joined by spaces, and
// which codes are.
QString otherCodesNorm(const Item::Fields &fields, quint8 &plainCodes)
{
    QString joined;
    plainCodes = 0;
    const auto codes = codesOf(fields);
    for (size_t i = 0; i < codes.size(); ++i) {
        const QString key = norm(*codes[i]);
        if (key == *codes[i]) {
            // If only code and barcode are their own norm, the mask is 1 + 8 = 9.
            plainCodes |= quint8(1u << i);
        } else {
            if (!joined.isEmpty())
                joined += u' ';
            joined += key;
        }
    }
    return joined;
}

}  // namespace

// otherCodesNorm also writes m_plainCodes, so that member must be declared before
// m_otherCodesNorm, or its own initialiser would reset the mask to 0.
Item::Item(Fields fields, CatalogWords *words)
    : m_fields(std::move(fields))
    , m_otherCodesNorm(otherCodesNorm(m_fields, m_plainCodes))
{
    CatalogWords::Keys keys = words ? words->keysOf(m_fields.name) : CatalogWords().keysOf(m_fields.name);
    m_nname = std::move(keys.nname);
    m_cname = std::move(keys.cname);
    m_words = std::move(keys.words);
    m_fields.piecesPerBox = validPiecesPerBox(m_fields.piecesPerBox);
}

bool Item::codesHold(QStringView part) const
{
    const auto codes = codesOf(m_fields);
    for (size_t i = 0; i < codes.size(); ++i) {
        if ((m_plainCodes & (1u << i)) && codes[i]->contains(part))
            return true;
    }
    return m_otherCodesNorm.contains(part);
}

Item Item::withPiecesPerBox(std::optional<double> piecesPerBox) const
{
    // The name and codes stay the same, so the copied derived texts still fit.
    Item changed = *this;
    changed.m_fields.piecesPerBox = validPiecesPerBox(piecesPerBox);
    return changed;
}

}  // namespace engine

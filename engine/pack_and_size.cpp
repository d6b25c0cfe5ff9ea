/*
 * Finds pack words and volumes in a text, and decides when a bare number means a volume. The
 * scanners expect the lat upper-case form, which latName makes of an item's name; any other letter
 * would end a word. packsIn gathers every pack named as bits, and packIn narrows a name's bits to
 * one pack. Volumes are in millilitres throughout, so the comparisons need no units.
 */
#include "engine/pack_and_size_p.h"

#include "engine/catalog_item.h"
#include "engine/quantity_expressions_p.h"
#include "engine/strict_number.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace engine {

namespace {

struct PackWord {
    QString word;  // lat form
    Pack pack;
};

// The words go through lat when the table is built, so Greek ones can be typed as they are and
// still equal words of a lat text.
const std::vector<PackWord> &packWords()
{
    static const std::vector<PackWord> words = [] {
        std::vector<PackWord> built;
        const auto add = [&](Pack pack, std::initializer_list<const char16_t *> list) {
            for (const char16_t *word : list)
                built.push_back({lat(QStringView(word)), pack});
        };
        add(Pack::can, {u"ΚΟΥΤΙ", u"ΚΟΥΤΑΚΙ", u"ΚΟΥΤΑΚΙΑ", u"CAN", u"CANS", u"KOUTI", u"KOUTAKI"});
        add(Pack::bottle, {u"ΦΙΑΛΗ", u"ΦΙΑΛ", u"ΜΠΟΥΚΑΛΙ", u"ΓΥΑΛΙ", u"ΓΥΑΛΙΝΗ", u"BOTTLE", u"FIALI", u"GYALI"});
        add(Pack::pet, {u"PET", u"ΠΕΤ"});
        return built;
    }();
    return words;
}

// Any unit but ML and CL is taken as litres, so a unit added to volumesIn needs a case here unless
// it means litres.
double millilitres(double amount, QStringView unit)
{
    if (unit == u"ML")
        return amount;
    if (unit == u"CL")
        return amount * 10;
    return amount * 1000;
}

}  // namespace

// A short list, looked through without making a text of every word.
Pack packOfWord(QStringView latWord)
{
    for (const PackWord &entry : packWords()) {
        if (entry.word == latWord)
            return entry.pack;
    }
    return Pack::none;
}

// Read by hand, as it is asked of every name a line is compared with: the
// same as "(?<![\d.,])(\d{1,4}(?:[.,]\d{1,3})?)\s?(ML|CL|LTR|LT|L|ΛITPA|ΛITPO|ΛIT|ΛT)(?![A-ZΑ-Ω])".
QList<double> volumesIn(QStringView latText)
{
    // These are in lat form: only the Λ is Greek, the rest are Latin letters. An entry typed all
    // in Greek would never match.
    static const QStringList units{QStringLiteral("ML"),    QStringLiteral("CL"),  QStringLiteral("LTR"),
                                   QStringLiteral("LT"),    QStringLiteral("L"),   QStringLiteral("ΛITPA"),
                                   QStringLiteral("ΛITPO"), QStringLiteral("ΛIT"), QStringLiteral("ΛT")};
    const qsizetype size = latText.size();
    const auto digitsFrom = [&](qsizetype at) {
        qsizetype end = at;
        while (end < size && isDigit(latText[end]))
            ++end;
        return end;
    };
    QList<double> volumes;
    for (qsizetype at = 0; at < size;) {
        const QChar before = at > 0 ? latText[at - 1] : QChar();
        // A number can't start in the middle of another, nor right after a dot or comma.
        if (!isDigit(latText[at]) || isDigit(before) || before == u'.' || before == u',') {
            ++at;
            continue;
        }
        const qsizetype whole = digitsFrom(at);
        qsizetype end = whole;
        if (end + 1 < size && (latText[end] == u'.' || latText[end] == u',') && isDigit(latText[end + 1])) {
            const qsizetype fraction = digitsFrom(end + 1);
            // With more than three decimals the number ends before the dot, where no unit can
            // follow: «1.2345L» gives nothing.
            if (fraction - end - 1 <= 3)
                end = fraction;
        }
        qsizetype unit = end < size && isSpaceUnit(latText[end]) ? end + 1 : end;
        qsizetype unitEnd = unit;
        // The whole run of letters must be a unit, so «5LT» is not read as 5 L and «330MLX» gives
        // no volume.
        while (unitEnd < size && isCapital(latText[unitEnd]))
            ++unitEnd;
        const QStringView unitWord = latText.sliced(unit, unitEnd - unit);
        // Five digits or more are no volume, even with a unit behind them.
        if (whole - at <= 4 && units.contains(unitWord)) {
            if (const std::optional<double> amount = parseDecimal(latText.sliced(at, end - at)))
                volumes.append(millilitres(*amount, unitWord));
        }
        at = std::max(unitEnd, end);
    }
    return volumes;
}

// 700 and 0,7 are not in the list; as bare numbers they count as sizes only when an item's volumes
// include them.
bool isContainerSize(double number)
{
    static constexpr double sizes[] = {250, 330, 500, 750, 1000, 0.5, 1, 1.5, 2};
    return std::find(std::begin(sizes), std::end(sizes), number) != std::end(sizes);
}

// The margin absorbs the rounding of litres multiplied by 1000.
bool sameVolume(double a, double b)
{
    return std::abs(a - b) < 0.5;
}

// 0,7 names 700 ml through the second test, 700 through the first.
bool namesVolume(double number, double millilitres)
{
    return sameVolume(number, millilitres) || sameVolume(number * 1000, millilitres);
}

bool namesAnyVolume(double number, const QList<double> &millilitres)
{
    return std::any_of(millilitres.begin(), millilitres.end(), [&](double ml) { return namesVolume(number, ml); });
}

Packs packsIn(QStringView latText)
{
    Packs packs = 0;
    for (qsizetype at = 0; at < latText.size();) {
        if (!isCapital(latText[at])) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < latText.size() && isCapital(latText[at]))
            ++at;
        // Words are matched whole: «330KOYTI» names a can, «KOYTIA» adds nothing, because none is
        // 0.
        packs |= Packs(packOfWord(latText.sliced(start, at - start)));
    }
    return packs;
}

QString latName(const Item &item)
{
    return lat(plainUpper(item.name()));
}

Pack packIn(QStringView latName)
{
    Packs packs = packsIn(latName);
    // The costlier replacement runs only when some pack was found. It puts in a blank, so it joins
    // no letters into a new pack word, and an empty first result can be trusted to stay empty.
    if (packs)
        packs = packsIn(latName.toString().replace(_packInName(), QStringLiteral(" ")));
    // A plastic bottle is named by both words; a can and a bottle together
    // name no pack at all.
    if (packs & Packs(Pack::pet))
        return Pack::pet;
    // Compares the whole set, since can and bottle together make 3, which is no Pack value.
    if (packs == Packs(Pack::can) || packs == Packs(Pack::bottle))
        return Pack(packs);
    return Pack::none;
}

}  // namespace engine

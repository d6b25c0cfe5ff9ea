/*
 * Reduces days and counts to the few facts the statistics show. For a rhythm, ascending() puts a
 * set of days in order, medianGap() measures the steps between neighbours, and usualText() words
 * that gap for the same days. The sorting has to come first, as days out of order would give
 * negative gaps.
 */
#include "app/stats/stats_rules_p.h"

#include "app/orders/delivery_date.h"
#include "app/storage/translation.h"
#include "engine/white_space.h"

#include <QStringList>

#include <algorithm>

namespace app {

QString customerNameKey(const QString &name)
{
    return engine::trimmed(name).toLower();
}

// The zones are compared once here, so that of() tests only a flag for each record. m_zone must
// stay declared before m_zoneIsSystem, which is initialised from it.
LocalDays::LocalDays(const platform::Clock &clock)
    : m_zone(clock.timeZone())
    , m_zoneIsSystem(m_zone == QTimeZone::systemTimeZone())
{}

QString mostCounted(const engine::InsertionOrderedMap<QString, int> &counts)
{
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    return most == counts.end() ? QString() : most->first;
}

QList<QDate> ascending(const QSet<QDate> &days)
{
    QList<QDate> sorted(days.begin(), days.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::optional<int> medianGap(const QList<QDate> &days)
{
    if (days.size() < 2)
        return std::nullopt;
    QList<int> gaps;
    gaps.reserve(days.size() - 1);
    for (qsizetype k = 1; k < days.size(); ++k)
        gaps.append(int(days[k - 1].daysTo(days[k])));
    std::sort(gaps.begin(), gaps.end());
    // Gaps of 3, 5, 7 and 9 days give index 2, so 7.
    return gaps[gaps.size() / 2];
}

QString usualText(const QList<QDate> &days, int gap)
{
    const bool oneWeekday = !days.isEmpty() && std::all_of(days.begin(), days.end(), [&days](const QDate &day) {
        return day.dayOfWeek() == days.first().dayOfWeek();
    });
    // Distinct days on one weekday lie whole weeks apart, so their median gap is 7, 14 and so on;
    // 14 is worded as 2 weeks.
    if (oneWeekday && gap % 7 == 0) {
        const QString weekday = weekdayName(days.first());
        if (gap == 7)
            return i18n::trf(QStringLiteral("κάθε {0}"), weekday);
        return i18n::trf(QStringLiteral("κάθε {0} εβδομάδες ({1})"), gap / 7, weekday);
    }
    if (gap == 7)
        return i18n::tr(QStringLiteral("κάθε εβδομάδα"));
    if (gap > 0 && gap < 7) {
        // 7 / gap rounded half away from zero, in whole numbers.
        const int perWeek = (14 + gap) / (2 * gap);
        // A gap of 3 gives 17 / 6 = 2 times a week; a gap of 5 gives 19 / 10 = 1 and is worded in
        // days below.
        if (perWeek > 1)
            return i18n::trf(QStringLiteral("{0} φορές την εβδομάδα"), perWeek);
    }
    return i18n::trf(QStringLiteral("κάθε {0} ημέρες"), gap);
}

}  // namespace app

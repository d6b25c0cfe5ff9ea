/*
 * Works out the numbers and translated texts of the key figures and of the status bar, without
 * touching a widget. StatsCache holds the loaded records: a call with a new count empties them and
 * starts a load, and its signal marks the moment when asking again gives the fresh list. The free
 * functions below it keep no state and take the time from the clock they are handed. keyFigures
 * joins the results of sentToday and autoRate with the open order, where a null order means that
 * none is open.
 */
#include "ui/desktop/key_figures_rules_p.h"

#include "app/stats/stats_totals.h"
#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"

#include <algorithm>

namespace ui {

StatsCache::StatsCache(Loader loader, QObject *parent) : QObject(parent), m_loader(std::move(loader))
{}

// The first call loads for a count of 0 too, since the stored count starts at -1. The returned
// reference is to the member, so its contents change when a load ends or the count moves.
const QList<app::OrderStat> &StatsCache::records(qsizetype sentCount)
{
    if (sentCount != m_sentCount) {
        // Stored before the load starts, so further calls with the same count do not start a
        // second one.
        m_sentCount = sentCount;
        m_records.clear();
        platform::runInBackground(load(++m_generation));
    }
    return m_records;
}

QCoro::Task<> StatsCache::load(quint64 generation)
{
    const platform::Guard guard(this);
    QList<app::OrderStat> records;
    try {
        QCoro::Task<QList<app::OrderStat>> loading = m_loader();
        records = co_await guard(std::move(loading));
    } catch (const std::exception &) {
        // A failed load leaves the figures without records.
    }
    // Only the newest load may store its result. If the count goes from 5 to 6 while load 1 runs,
    // load 2 starts, and load 1 ends here whichever of them finishes first.
    if (generation != m_generation)
        co_return;
    m_records = std::move(records);
    emit loaded();
}

namespace {

constexpr qint64 recentDays = 30;
constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;

// Whole 24-hour periods from the record's time back from now, cut towards
// zero, whatever the clocks did in between; a record dated later is not old.
qint64 wholeDaysOld(const app::OrderStat &record, const platform::Clock &clock)
{
    // A record 29 days and 23 hours old gives 29 and still counts as recent; one of exactly 30
    // days gives 30 and drops out.
    return record.time.msecsTo(clock.now()) / msecsPerDay;
}

}  // namespace

int sentToday(const QList<app::OrderStat> &records, const platform::Clock &clock)
{
    const QDate today = clock.today();
    return int(std::count_if(records.cbegin(), records.cend(), [&](const app::OrderStat &record) {
        // The date is taken in the clock's zone: a record of 23:30 UTC belongs to the next day in
        // a zone two hours ahead.
        return record.time.toTimeZone(clock.timeZone()).date() == today;
    }));
}

std::optional<int> autoRate(const QList<app::OrderStat> &records, const platform::Clock &clock)
{
    QList<app::OrderStat> recent;
    std::copy_if(records.cbegin(), records.cend(), std::back_inserter(recent),
                 [&clock](const app::OrderStat &record) { return wholeDaysOld(record, clock) < recentDays; });
    const app::Totals totals = app::Totals::of(recent, clock);
    if (totals.lines <= 0)
        return std::nullopt;
    // Rounded half up in whole numbers: 29 of 200 is 15, never 14.
    const qint64 lines = totals.lines;
    // Adding one half before the cut does the rounding: 2 of 3 lines is (400 + 3) / 6 = 67.
    return int((200 * qint64(totals.autoLines) + lines) / (2 * lines));
}

QList<KeyFigure> keyFigures(int toSend, const QList<app::OrderStat> &records, const app::Order *open,
                            const platform::Clock &clock)
{
    using app::i18n::countText;
    using app::i18n::tr;
    // An empty rate becomes a dash further down, so that no lines at all does not read as 0%.
    const std::optional<int> rate = autoRate(records, clock);
    const int today = sentToday(records, clock);
    const int toCheck = open ? open->toCheck() : 0;
    return {
        {FigureIcon::toSend, countText(toSend), tr(QStringLiteral("προς αποστολή")),
         tr(QStringLiteral("Παραγγελίες στη λίστα που δεν έχουν σταλεί ακόμα."))},
        {FigureIcon::sentToday, countText(today),
         tr(today == 1 ? QStringLiteral("στάλθηκε σήμερα") : QStringLiteral("στάλθηκαν σήμερα")),
         tr(QStringLiteral("Παραγγελίες που έφυγαν σήμερα (Excel, email, Pylon)."))},
        {FigureIcon::toCheck, countText(toCheck),
         tr(toCheck == 1 ? QStringLiteral("γραμμή θέλει έλεγχο") : QStringLiteral("γραμμές θέλουν έλεγχο")),
         tr(QStringLiteral("Κίτρινες γραμμές στην ανοιχτή παραγγελία."))},
        {FigureIcon::recognised, rate ? QString::number(*rate) + u'%' : QStringLiteral("—"),
         tr(QStringLiteral("αυτόματη αναγνώριση (30 ημέρες)")),
         tr(QStringLiteral("Πόσες γραμμές αναγνωρίστηκαν χωρίς διόρθωση τις τελευταίες 30 ημέρες."))},
    };
}

BandLayout bandLayout(int width)
{
    // At 1000 wide, four cards share 1000 - 36 = 964, so 241 each; at 999, two share 987, so 493
    // each, and the odd pixel stays unused. Widths below the gaps give 0, not a negative size.
    const int perRow = width >= bandOneRowWidth ? 4 : 2;
    return {perRow, std::max(0, (width - cardGap * (perRow - 1)) / perRow)};
}

StatusLine statusLeft(const QString &override, const app::Order *open, int missed, bool loading)
{
    using app::i18n::tr;
    using app::i18n::trCount;
    // An override is never amber, even when the open order has rows to check.
    if (!override.isEmpty())
        return {override, false};
    if (!open)
        return {loading ? tr(QStringLiteral("Ανάγνωση email…")) : QString(), false};
    const int toCheck = open->toCheck();
    const QString checkPart = toCheck == 0 ? QString()
                                           : trCount(toCheck, QStringLiteral(" — {0} θέλει έλεγχο (κίτρινο)"),
                                                     QStringLiteral(" — {0} θέλουν έλεγχο (κίτρινα)"));
    const QString missPart = missed == 0
                                 ? QString()
                                 : trCount(missed, QStringLiteral(" — {0} γραμμή του email δεν πέρασε (κόκκινη)"),
                                           QStringLiteral(" — {0} γραμμές του email δεν πέρασαν (κόκκινες)"));
    // Both parts are passed even when empty, so their placeholders vanish from the sentence when
    // there is nothing to report.
    return {trCount(open->rows.size(), QStringLiteral("{0} είδος βρέθηκε{1}{2}"),
                    QStringLiteral("{0} είδη βρέθηκαν{1}{2}"), checkPart, missPart),
            toCheck > 0 || missed > 0};
}

QString statusRight(std::optional<qsizetype> catalogItems, bool demo)
{
    // No catalog gives an empty text, while a catalog with 0 items still gets its sentence.
    if (!catalogItems)
        return {};
    return app::i18n::trCount(*catalogItems, QStringLiteral("{1}{0} είδος στον κατάλογο"),
                              QStringLiteral("{1}{0} είδη στον κατάλογο"),
                              demo ? QStringLiteral("Demo · ") : QString());
}

}  // namespace ui

// The key figures and the status bar as tables: the statistics cache, the four
// figures with today's date, ages in whole 24-hour days and whole-number
// shares, the band and the texts.
#include "ui/desktop/key_figures_rules_p.h"

#include "app/storage/translation.h"
#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/order_stat_fixture.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::orderStat;

using testsupport::athens;

namespace {

// Local times in March 2026, a month in which the Athens clocks go forward, so the same helper
// gives dates on both sides of the change.
QDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), athens);
}

// The source text serves as the name too, and with a C before it as the code, so a case only has
// to choose the score.
engine::Row row(const QString &src, int score)
{
    engine::Row made;
    made.src = src;
    made.code = QStringLiteral("C") + src;
    made.name = src;
    made.score = score;
    return made;
}

}  // namespace

TEST(StatsCacheTest, LoadsAgainOnlyWhenTheSentCountChanges)
{
    int loads = 0;
    int ended = 0;
    // The loader returns as many records as loads were started, so the size of the cached list
    // tells which load it came from: one record from the first, three from the third.
    ui::StatsCache cache([&loads, &ended]() -> QCoro::Task<QList<app::OrderStat>> {
        // The number is taken before the wait. Read after it, the count could already include a
        // later load, and two loads would return lists of the same size.
        const int number = ++loads;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        ++ended;
        co_return QList<app::OrderStat>(number, orderStat(at(2, 9)));
    });
    QSignalSpy loaded(&cache, &ui::StatsCache::loaded);
    EXPECT_TRUE(cache.records(0).isEmpty());  // counted as none while loading
    EXPECT_TRUE(cache.records(0).isEmpty());
    ASSERT_TRUE(loaded.wait(1000));
    EXPECT_EQ(cache.records(0).size(), 1);
    // Three calls with the same count of 0 started one load: the second call came while it was
    // running and the third after it had ended.
    EXPECT_EQ(loads, 1);

    // Two changes before the first load ends: only the last load's records count.
    cache.records(1);
    // The second load is still asleep here, so this call starts the third one and the second
    // becomes outdated.
    cache.records(2);
    ASSERT_TRUE(loaded.wait(1000));
    // Both loads must have ended before the size is checked, or a late result of the outdated one
    // could still replace the list unnoticed.
    ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended == 3; }));
    EXPECT_EQ(cache.records(2).size(), 3);
    EXPECT_EQ(loads, 3);
    // One signal for the first load and one for the third; the outdated second load ends without
    // one.
    EXPECT_EQ(loaded.size(), 2);
}

TEST(StatsCacheTest, AFailedLoadLeavesNoRecords)
{
    bool failed = false;
    ui::StatsCache cache([&failed]() -> QCoro::Task<QList<app::OrderStat>> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        failed = true;
        throw std::runtime_error("unreadable");
    });
    cache.records(0);
    // The flag is set just before the throw in the same resumption of the coroutine, so the loader
    // has already thrown by the time the wait sees it.
    ASSERT_TRUE(QTest::qWaitFor([&failed] { return failed; }));
    EXPECT_TRUE(cache.records(0).isEmpty());
}

TEST(KeyFiguresTest, SentTodayCountsTheCalendarDayOfTheClocksZone)
{
    // The last record is 22:30 in Athens written as 20:30 UTC and counts with the first two. The
    // third is a minute before midnight on 1 March and does not.
    const QList<app::OrderStat> records{orderStat(at(2, 23, 59)), orderStat(at(2, 0, 0)), orderStat(at(1, 23, 59)),
                                        orderStat(at(2, 22, 30).toUTC())};
    testsupport::FixedClock clock(at(2, 23, 59, 30), athens);
    EXPECT_EQ(ui::sentToday(records, clock), 3);
    // The records stay the same and only the clock moves, which shows that the day is worked out
    // at each call.
    clock.set(at(3, 0, 0, 1));  // past midnight, without reloading
    EXPECT_EQ(ui::sentToday(records, clock), 0);
}

TEST(KeyFiguresTest, TheAutomaticRateIsAWholeShareOfTheLines)
{
    testsupport::FixedClock clock(at(31, 8), athens);
    struct Case {
        QList<app::OrderStat> records;
        std::optional<int> rate;
    };
    // Each record gives its lines and then those recognised automatically: 107 of 120 is 89.17 and
    // becomes 89, 2 of 3 is 66.67 and becomes 67. Without lines there is no rate at all, which
    // differs from a rate of 0.
    const Case cases[] = {
        {{orderStat(at(30, 10), 120, 107)}, 89},
        {{orderStat(at(30, 10), 200, 29)}, 15},  // 14,5 rounds up, where doubles gave 14
        {{orderStat(at(30, 10), 2, 1)}, 50},
        {{orderStat(at(30, 10), 3, 2)}, 67},
        {{}, std::nullopt},                             // no records
        {{orderStat(at(30, 10), 0, 0)}, std::nullopt},  // no lines
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::autoRate(c.records, clock), c.rate) << c.records.size();
}

TEST(KeyFiguresTest, TheAutomaticRateCountsRecordsLessThan30Whole24HourDaysOld)
{
    // 31 March at 08:00 in Athens, two days after the clocks went forward.
    testsupport::FixedClock clock(at(31, 8), athens);
    // Counts back in elapsed time, so the clock change does not shift it. Negative seconds make
    // the record younger: 720 hours and -1 second is 719:59:59 ago.
    const auto hoursOld = [&clock](qint64 hours, qint64 seconds = 0) {
        return clock.now().addSecs(-hours * 3600 - seconds);
    };
    struct Case {
        const char *what;
        QDateTime time;
        bool counts;
    };
    // The limit is 720 elapsed hours, itself excluded. 1 March 06:59 is 04:59 UTC and the clock
    // stands at 05:00 UTC, which makes 30 days and a minute. A record dated ahead of the clock has
    // a negative age and counts.
    const Case cases[] = {
        {"now", clock.now(), true},
        {"29 days 23 hours", hoursOld(29 * 24 + 23), true},
        {"a second short of 30 days", hoursOld(30 * 24, -1), true},
        {"30 days", hoursOld(30 * 24), false},
        {"30 days 1 hour", hoursOld(30 * 24 + 1), false},
        // By the wall clock 30 days and half an hour back, but 29 days 23 hours
        // and 30 minutes of time, since one night of the month was an hour short.
        {"1 March 07:30", at(1, 7, 30), true},
        {"1 March 06:59", at(1, 6, 59), false},
        {"dated later", hoursOld(-5 * 24), true},
    };
    // Each record has 1 of its 4 lines recognised, so a counted one gives 25, and one left out
    // leaves no lines to take a share of.
    for (const Case &c : cases)
        EXPECT_EQ(ui::autoRate({orderStat(c.time, 4, 1)}, clock), c.counts ? std::optional(25) : std::nullopt)
            << c.what;
}

TEST(KeyFiguresTest, TheFourFiguresWithAndWithoutAnOpenOrder)
{
    testsupport::FixedClock clock(at(2, 12), athens);
    const QList<app::OrderStat> records{orderStat(at(2, 9), 10, 9), orderStat(at(1, 9), 10, 8)};
    // Without an open order the third figure is 0. The rate adds up the lines of both records
    // before dividing: 17 of 20 is 85%.
    const QList<ui::KeyFigure> none = ui::keyFigures(4, records, nullptr, clock);
    ASSERT_EQ(none.size(), 4);
    EXPECT_EQ(none[0].value, QStringLiteral("4"));
    EXPECT_EQ(none[0].label, QStringLiteral("προς αποστολή"));
    EXPECT_EQ(none[1].value, QStringLiteral("1"));
    EXPECT_EQ(none[1].label, QStringLiteral("στάλθηκε σήμερα"));
    EXPECT_EQ(none[2].value, QStringLiteral("0"));
    EXPECT_EQ(none[2].label, QStringLiteral("γραμμές θέλουν έλεγχο"));
    EXPECT_EQ(ui::keyFigures(12500, records, nullptr, clock)[0].value, QStringLiteral("12.500"));
    EXPECT_EQ(none[3].value, QStringLiteral("85%"));

    app::Order open;
    // The scores 60 and 89 need checking and 95 does not, which makes the 2 expected below.
    open.rows = {row(QStringLiteral("a"), 95), row(QStringLiteral("b"), 60), row(QStringLiteral("c"), 89)};
    // The texts are made during the call, so English is needed only around it. Greek is put back
    // at once, because the language is shared with the other tests.
    app::i18n::use(u"en");
    const QList<ui::KeyFigure> figures = ui::keyFigures(0, {}, &open, clock);
    app::i18n::use(u"el");
    EXPECT_EQ(figures[2].value, QStringLiteral("2"));
    EXPECT_EQ(figures[3].value, QStringLiteral("—"));
    EXPECT_EQ(figures[1].tip, QStringLiteral("Orders that left today (Excel, e-mail, Pylon)."));
    EXPECT_EQ(figures[3].label, QStringLiteral("automatic recognition (30 days)"));
}

TEST(KeyFiguresTest, TheBandHasOneRowFromAThousandPixels)
{
    // The widths fit a gap of 12 pixels with the remainder dropped: (999 - 12) / 2 gives 493,
    // (1000 - 36) / 4 gives 241 and (1348 - 36) / 4 gives 328.
    EXPECT_EQ(ui::bandLayout(999), (ui::BandLayout{2, 493}));
    EXPECT_EQ(ui::bandLayout(1000), (ui::BandLayout{4, 241}));
    EXPECT_EQ(ui::bandLayout(1348), (ui::BandLayout{4, 328}));
}

TEST(StatusBarTest, TheLeftTextAndItsColour)
{
    // Twelve rows, of which only the first, with a score of 70, needs checking.
    app::Order open;
    for (int i = 0; i < 12; ++i)
        open.rows << row(QString::number(i), i == 0 ? 70 : 95);
    struct Case {
        QString override;
        const app::Order *order;
        int missed;
        bool loading;
        ui::StatusLine line;
    };
    // An override wins over both the order and the loading text and does not carry the warning
    // flag. The loading text appears when there is no order, and with neither the line is empty.
    const Case cases[] = {
        {{},
         &open,
         2,
         false,
         {QStringLiteral("12 είδη βρέθηκαν — 1 θέλει έλεγχο (κίτρινο) — 2 γραμμές του email δεν πέρασαν (κόκκινες)"),
          true}},
        {{},
         &open,
         1,
         false,
         {QStringLiteral("12 είδη βρέθηκαν — 1 θέλει έλεγχο (κίτρινο) — 1 γραμμή του email δεν πέρασε (κόκκινη)"),
          true}},
        {QStringLiteral("✔ Αποθηκεύτηκε"), &open, 2, true, {QStringLiteral("✔ Αποθηκεύτηκε"), false}},
        {{}, nullptr, 0, true, {QStringLiteral("Ανάγνωση email…"), false}},
        {{}, nullptr, 0, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::statusLeft(c.override, c.order, c.missed, c.loading), c.line) << c.line.text.toStdString();

    // With every earlier row raised to 95, only the two new rows need checking, which calls for
    // the plural form.
    for (engine::Row &made : open.rows)
        made.score = 95;
    open.rows << row(QStringLiteral("x"), 10) << row(QStringLiteral("y"), 10);
    EXPECT_EQ(ui::statusLeft({}, &open, 0, false),
              (ui::StatusLine{QStringLiteral("14 είδη βρέθηκαν — 2 θέλουν έλεγχο (κίτρινα)"), true}));
    // Cutting back to twelve rows drops the two weak ones, so both the second part of the text and
    // the warning flag go.
    open.rows.resize(12);
    EXPECT_EQ(ui::statusLeft({}, &open, 0, false), (ui::StatusLine{QStringLiteral("12 είδη βρέθηκαν"), false}));
    app::Order single;
    single.rows << row(QStringLiteral("a"), 95);
    EXPECT_EQ(ui::statusLeft({}, &single, 0, false).text, QStringLiteral("1 είδος βρέθηκε"));

    app::i18n::use(u"en");
    open.rows << row(QStringLiteral("x"), 10);
    EXPECT_EQ(
        ui::statusLeft({}, &open, 3, false).text,
        QStringLiteral("13 items found — 1 needs checking (yellow) — 3 lines of the e-mail did not get in (red)"));
    EXPECT_EQ(ui::statusRight(40, true), QStringLiteral("Demo · 40 items in the catalog"));
    EXPECT_EQ(ui::statusRight(20000, false), QStringLiteral("20,000 items in the catalog"));
    EXPECT_EQ(ui::statusRight(1, false), QStringLiteral("1 item in the catalog"));
    EXPECT_EQ(ui::statusLeft({}, &single, 1, false).text,
              QStringLiteral("1 item found — 1 line of the e-mail did not get in (red)"));
    app::i18n::use(u"el");
    EXPECT_EQ(ui::statusRight(40, true), QStringLiteral("Demo · 40 είδη στον κατάλογο"));
    EXPECT_EQ(ui::statusRight(1234, false), QStringLiteral("1.234 είδη στον κατάλογο"));
    EXPECT_EQ(ui::statusRight(1, true), QStringLiteral("Demo · 1 είδος στον κατάλογο"));
    // An unknown item count gives no text at all, not even the demo mark.
    EXPECT_EQ(ui::statusRight(std::nullopt, true), QString());
}

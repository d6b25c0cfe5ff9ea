// The desktop window's rules as tables: the refresh and its alert, the
// selection, the list's width, keys, rows and header, and the empty pane.
#include "ui/desktop/desktop_home_rules_p.h"

#include "app/storage/translation.h"
#include "platform/lifetime_guard.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_source.h"
#include "tests/ui/desktop/refresh_doubles.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

using testsupport::CountedSound;
using testsupport::entry;
using testsupport::ManualTicker;
using ui::ListKey;

// ManualTicker hands the cycle's tick function out through the pointer, so the test plays the
// timer by hand and changes the locals behind the hooks between ticks.
TEST(RefreshCycleTest, TicksRefreshUnlessOneRunsAndSoundWhileNewMailIsCounted)
{
    std::function<void()> tick;
    CountedSound sound;
    int refreshes = 0;
    int newCount = 0;
    bool stateRefreshing = false;
    bool running = false;
    ui::RefreshCycle cycle(std::make_unique<ManualTicker>(&tick), sound,
                           {.refreshRunning = [&] { return stateRefreshing || running; },
                            .refresh = [&]() -> QCoro::Task<> {
                                ++refreshes;
                                // Set before the first suspension: the task starts at once and
                                // comes back to tick() at the sleep, so the second tick of a step
                                // already finds refreshRunning true.
                                running = true;
                                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
                                running = false;
                            },
                            .newCount = [&] { return newCount; }});
    ASSERT_TRUE(tick);
    EXPECT_EQ(refreshes, 0);  // nothing at creation

    // The count the state keeps decides, refresh after refresh.
    struct Step {
        int newCount;
        int sounds;
    };
    // Sounds are a running total: a count of 0 leaves it at 0, a count of 2 brings it to 1, the
    // same 2 sounds again for 2, and the final 0 adds nothing.
    const Step steps[] = {{0, 0}, {2, 1}, {2, 2}, {0, 2}};
    for (const Step &step : steps) {
        newCount = step.newCount;
        tick();
        // A tick while that refresh runs does nothing.
        tick();
        // Sixty milliseconds outlast the refresh's 20 and let the event loop run, so the sound is
        // decided before it is counted.
        testsupport::runTask(QCoro::sleepFor(std::chrono::milliseconds(60)));
        EXPECT_EQ(sound.played, step.sounds);
    }
    EXPECT_EQ(refreshes, 4);

    stateRefreshing = true;  // the row menu's or the days menu's
    tick();
    EXPECT_EQ(refreshes, 4);

    // stateRefreshing is still true here: refreshWithAlert() is not held back by it as a tick is,
    // so it refreshes a fifth time and sounds for the one new mail.
    newCount = 1;
    testsupport::runTask(cycle.refreshWithAlert());
    EXPECT_EQ(refreshes, 5);
    EXPECT_EQ(sound.played, 3);
}

// The refresh is suspended in its sleep when the cycle dies. On resuming it has to end with
// platform::Gone before it touches what went with the cycle. newCount gives 3, so silence cannot
// come from a lack of new mail.
TEST(RefreshCycleTest, ARefreshOutlivingItsCycleSoundsNothing)
{
    std::function<void()> tick;
    CountedSound sound;
    auto cycle = std::make_unique<ui::RefreshCycle>(
        std::make_unique<ManualTicker>(&tick), sound,
        ui::RefreshCycle::Hooks{
            .refreshRunning = [] { return false; },
            .refresh = []() -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(20)); },
            .newCount = [] { return 3; }});
    QCoro::Task<> running = cycle->refreshWithAlert();
    cycle.reset();
    EXPECT_THROW(testsupport::runTask(std::move(running)), platform::Gone);
    EXPECT_EQ(sound.played, 0);
}

// Either reason is enough: "a" is listed and stays without an order, while "c" is not listed and
// stays only when its page shows one.
TEST(DesktopRulesTest, TheSelectionStaysWhileListedOrWhileItsPageHoldsAnOrder)
{
    const QList<mail::MailHeader> all{entry(QStringLiteral("a")), entry(QStringLiteral("b"))};
    struct Case {
        const char *id;
        bool pageShowsOrder;
        bool kept;
    };
    const Case cases[] = {
        {"a", false, true}, {"c", false, false}, {"c", true, true},  // the days window slid past an order being edited
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::keepsSelection(QString::fromLatin1(c.id), all, c.pageShowsOrder), c.kept) << c.id;
}

// An entry counts when the first predicate accepts it and the second does not call it sent. Of the
// four, news fails the first and sent the second, which leaves 2.
TEST(DesktopRulesTest, ToSendCountsOrdersAndScansNotSentOfTheWholeList)
{
    const QList<mail::MailHeader> all{entry(QStringLiteral("scan:1.jpg")), entry(QStringLiteral("order")),
                                      entry(QStringLiteral("sent")), entry(QStringLiteral("news"))};
    const auto orderOrScan = [](const mail::MailHeader &header) { return header.id != u"news"; };
    EXPECT_EQ(ui::toSendCount(all, orderOrScan, [](const QString &id) { return id == u"sent"; }), 2);
    EXPECT_EQ(ui::toSendCount({}, orderOrScan, [](const QString &) { return false; }), 0);
}

TEST(DesktopRulesTest, VisibleEntriesFilterByOrderAndByTheNormOfSenderAndSubject)
{
    QList<mail::MailHeader> all{
        entry(QStringLiteral("1"), 0, QStringLiteral("Παραγγελία Τρίτης"), QStringLiteral("kava.nikos@mail.gr")),
        entry(QStringLiteral("2"), 1, QStringLiteral("Newsletter"), QStringLiteral("news@shop.gr")),
    };
    all[1].fromName = QStringLiteral("Κάβα Ήλιος");
    const auto isOrder = [](const mail::MailHeader &header) { return header.id == u"1"; };
    const auto ids = [&](bool onlyOrders, const char *query) {
        return testsupport::idsOf(ui::visibleEntries(all, onlyOrders, QString::fromUtf8(query), isOrder));
    };
    EXPECT_EQ(ids(false, ""), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(ids(true, ""), QStringList({QStringLiteral("1")}));
    EXPECT_EQ(ids(false, "παραγγελια"), QStringList({QStringLiteral("1")}));
    EXPECT_EQ(ids(false, "ΠΑΡΑΓΓΕΛΙΑ"), QStringList({QStringLiteral("1")}));
    EXPECT_EQ(ids(false, "nikos mail"), QStringList({QStringLiteral("1")}));  // the address's dot and at sign are gaps
    EXPECT_EQ(ids(false, "καβα ηλιος"), QStringList({QStringLiteral("2")}));
    // The word matches entry 2, but that is not an order, so the two filters together leave
    // nothing.
    EXPECT_EQ(ids(true, "ηλιος"), QStringList());
}

// The room is work - orderMinimum, itself held between 300 and 900, and the wanted width is
// clamped between 300 and that room. For 380, 1340 and 1014 the room is 326, so the list gets 326;
// with 1800 it is 786 and 380 stands. Where the two minimums collide, as in the first row, the
// list's 300 wins.
TEST(DesktopRulesTest, TheListColumnLeavesTheOrderPaneItsMinimum)
{
    struct Case {
        double wanted;
        int work;
        int orderMinimum;
        int column;
    };
    const Case cases[] = {
        {380, 900, 640, 300},                           // 900 - 640 = 260, raised to 300
        {2000, 1600, 640, 900},                         // at most 900
        {850, 1600, 640, 850},  {100, 1600, 640, 300},  // a drag beyond the bounds is shown clamped
        {380, 1340, 1014, 326},                         // with the mail pane the order needs 1014
        {380, 1800, 1014, 380},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::listColumnWidth(c.wanted, c.work, c.orderMinimum), c.column) << c.wanted << " " << c.work;
}

// The table assumes three rows, indices 0 to 2, and -1 for no selection. Down from -1 starts at
// row 0, whereas Up from -1 does nothing. A default ListKey means the key has no effect on the
// list.
TEST(DesktopRulesTest, ListKeysMoveWithinTheListAndDeleteOnlyScans)
{
    struct Case {
        int key;
        int selected;
        bool scan;
        ListKey result;
    };
    using Effect = ListKey::Effect;
    const Case cases[] = {
        {Qt::Key_Down, -1, false, {Effect::select, 0}},
        {Qt::Key_Down, 1, false, {Effect::select, 2}},
        {Qt::Key_Down, 2, false, {}},  // the last row
        {Qt::Key_Up, 1, false, {Effect::select, 0}},
        {Qt::Key_Up, 0, false, {}},
        {Qt::Key_Up, -1, false, {}},
        {Qt::Key_Delete, 1, true, {Effect::deleteScan, 1}},
        {Qt::Key_Delete, 1, false, {}},  // a mail
        {Qt::Key_Delete, -1, true, {}},
        {Qt::Key_Return, 1, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::listKey(c.key, c.selected, 3, c.scan), c.result) << c.key << " " << c.selected;
    EXPECT_EQ(ui::listKey(Qt::Key_Down, -1, 0, false), ListKey{});
}

TEST(DesktopRulesTest, RowTextsWeightsAndBackgrounds)
{
    mail::MailHeader mail = entry(QStringLiteral("1"), 0, QStringLiteral("Παραγγελία"), QStringLiteral("a@b.gr"));
    mail.hasAttachments = true;
    struct Case {
        ui::MailRowFacts facts;
        bool named;
        bool bold;
        bool muted;
        const char *subject;
        ui::RowBackground background;
    };
    using ui::RowBackground;
    // An unsent order is bold, a sent one muted, and a plain mail neither. The fourth row sets
    // both marks to show that selected wins over opened, and the last shows that a scan gets no
    // paperclip although the header has an attachment.
    const Case cases[] = {
        {{.order = true}, false, true, false, "Παραγγελία  📎", RowBackground::none},
        {{.order = true, .sent = true}, false, false, true, "Παραγγελία  📎", RowBackground::none},
        {{.order = false, .openedMarked = true}, true, false, false, "Παραγγελία  📎", RowBackground::opened},
        {{.order = true, .selected = true, .openedMarked = true},
         true,
         true,
         false,
         "Παραγγελία  📎",
         RowBackground::selected},
        {{.order = true, .scan = true}, true, true, false, "Παραγγελία", RowBackground::none},
    };
    for (const Case &c : cases) {
        // Without a fromName the address stands in as the name, and the tooltip then has two lines
        // instead of three.
        mail.fromName = c.named ? QStringLiteral("Κάβα Νίκος") : QString();
        const ui::MailRowLook look = ui::mailRowLook(mail, c.facts);
        EXPECT_EQ(look.name, c.named ? QStringLiteral("Κάβα Νίκος") : QStringLiteral("a@b.gr"));
        EXPECT_EQ(look.bold, c.bold);
        EXPECT_EQ(look.muted, c.muted);
        EXPECT_EQ(look.subject, QString::fromUtf8(c.subject));
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.tooltip,
                  c.named ? QStringLiteral("Κάβα Νίκος\na@b.gr\nΠαραγγελία") : QStringLiteral("a@b.gr\nΠαραγγελία"));
    }
}

// The number 1 takes the singular of the day word, and thousands are grouped by language: 2.400 in
// Greek, 2,400 in English.
TEST(DesktopRulesTest, HeaderTextAndEmptyPaneInBothLanguages)
{
    EXPECT_EQ(ui::listHeaderText(6, 3), QStringLiteral("6 · τελευταίες 3 ημέρες"));
    EXPECT_EQ(ui::listHeaderText(1, 1), QStringLiteral("1 · τελευταία 1 ημέρα"));
    EXPECT_EQ(ui::listHeaderText(2400, 3), QStringLiteral("2.400 · τελευταίες 3 ημέρες"));
    const ui::EmptyPaneLook start = ui::emptyPaneLook(true, false, false);
    EXPECT_TRUE(start.setup);
    EXPECT_TRUE(start.watermark);
    EXPECT_EQ(start.text, QStringLiteral("Ξεκινήστε: ορίστε τον κατάλογο ειδών του ERP και τον λογαριασμό email σας"));
    // While the start-up waits (a locked keyring) the catalog may still come.
    EXPECT_FALSE(ui::emptyPaneLook(true, false, false, true).setup);
    for (const auto &[catalog, demo] : {std::pair{false, true}, std::pair{true, false}}) {
        const ui::EmptyPaneLook choose = ui::emptyPaneLook(false, catalog, demo);
        EXPECT_FALSE(choose.setup);
        EXPECT_FALSE(choose.watermark);
        EXPECT_TRUE(choose.text.startsWith(QStringLiteral("Διαλέξτε ένα email από τα αριστερά\n")));
    }

    // The language holds beyond this call, so the last line puts Greek back for tests that run
    // later in the same process.
    app::i18n::use(u"en");
    EXPECT_EQ(ui::listHeaderText(1, 1), QStringLiteral("1 · last 1 day"));
    EXPECT_EQ(ui::listHeaderText(6, 3), QStringLiteral("6 · last 3 days"));
    EXPECT_EQ(ui::listHeaderText(2400, 1), QStringLiteral("2,400 · last 1 day"));
    // The letter sought is the Greek omicron, not the Latin o: finding it would mean Greek text
    // was left in the English pane.
    EXPECT_FALSE(ui::emptyPaneLook(true, false, false).text.contains(u'ο'));
    EXPECT_FALSE(ui::emptyPaneLook(true, true, false).text.contains(u'ο'));
    app::i18n::use(u"el");
}

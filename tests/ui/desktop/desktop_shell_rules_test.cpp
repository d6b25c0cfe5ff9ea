// The sidebar's widths and tooltips, the top bar's texts, the days debounce and
// the support dialogs' texts, without widgets.
#include "ui/desktop/desktop_shell_rules_p.h"

#include "app/storage/translation.h"
#include "app/system/program_info.h"
#include "base/user_error.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"
#include "tests/support/waits.h"
#include "ui/common/tooltips.h"

#include <QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The width opens when either flag is set, while the inset follows pinned alone. Hovering unpinned
// is therefore the one case where the sidebar is wider than its inset, 248 against 76, and the one
// where a shadow is expected.
TEST(SidebarModelTest, PinnedPushesTheContentHoveredLiesOverIt)
{
    struct Case {
        bool pinned, hover;
        int width, inset;
        bool shadow;
    };
    for (const Case &c : {Case{false, false, 76, 76, false}, Case{false, true, 248, 76, true},
                          Case{true, false, 248, 248, false}, Case{true, true, 248, 248, false}}) {
        const ui::SidebarModel model{c.pinned, c.hover};
        // Both flags are streamed so that a failure names its row: "01" is hovered without being
        // pinned.
        EXPECT_EQ(model.width(), c.width) << c.pinned << c.hover;
        EXPECT_EQ(model.contentInset(), c.inset) << c.pinned << c.hover;
        EXPECT_EQ(model.shadow(), c.shadow) << c.pinned << c.hover;
    }
    // With a count the second argument picks the place, and a count of zero shows no badge even
    // where the row has room for one.
    EXPECT_EQ(ui::badgeSpot(3, false), ui::BadgeSpot::onIcon);
    EXPECT_EQ(ui::badgeSpot(3, true), ui::BadgeSpot::rowEnd);
    EXPECT_EQ(ui::badgeSpot(0, true), ui::BadgeSpot::none);
}

TEST(SidebarModelTest, CollapsedTooltipsLeadWithTheLabel)
{
    const QString tip = QStringLiteral("Τα email και οι σαρώσεις με παραγγελίες.");
    const QString orders = QStringLiteral("Παραγγελίες");
    // With the last argument true the label can be read beside the icon, so the tip stands alone;
    // with false the label leads, followed by a colon.
    EXPECT_EQ(ui::navTooltip(orders, orders, tip, true), tip);
    EXPECT_EQ(ui::navTooltip(orders, orders, tip, false), QStringLiteral("Παραγγελίες: ") + tip);
    // Without a tip of its own the table's sentence; without that nothing.
    const std::optional<QString> table = ui::helpSentence(QStringLiteral("Στατιστικά"));
    // The table's sentence is dereferenced on the next line, so the test has to stop here if there
    // is none.
    ASSERT_TRUE(table);
    EXPECT_EQ(ui::navTooltip(QStringLiteral("Στατιστικά"), QString(), std::nullopt, true), *table);
    // Even collapsed, a label without a sentence gives an empty tooltip and not the bare label.
    EXPECT_EQ(ui::navTooltip(QStringLiteral("Καμία τέτοια ετικέτα"), QString(), std::nullopt, false), QString());
    EXPECT_EQ(ui::sidebarSubtitle(QString()), QStringLiteral("Παραγγελίες από email"));
    EXPECT_EQ(ui::sidebarSubtitle(QStringLiteral("Ποτά Α.Ε.")), QStringLiteral("Ποτά Α.Ε."));
    // One form is the bare version, the other puts the program's name before it.
    EXPECT_EQ(ui::versionLine(false), app::programVersion());
    EXPECT_EQ(ui::versionLine(true), QStringLiteral("Brevanto ") + app::programVersion());
}

TEST(TopBarTextsTest, SubtitleDaysLabelAndMenu)
{
    // Nine hours and five minutes check the zero padding: the subtitle must read 09:05.
    const QDateTime at(QDate(2026, 3, 2), QTime(9, 5));
    // The demo flag wins over the source name, which is passed here and must not appear.
    EXPECT_EQ(ui::topSubtitle(true, QStringLiteral("IMAP"), std::nullopt, 0),
              QStringLiteral("Παρουσίαση · demo δεδομένα"));
    // One new order takes the Greek singular and four take the plural; the days label below makes
    // the same distinction.
    EXPECT_EQ(ui::topSubtitle(false, QStringLiteral("IMAP"), at, 1), QStringLiteral("IMAP · ανανέωση 09:05 · 1 νέο"));
    EXPECT_EQ(ui::topSubtitle(false, QStringLiteral("IMAP"), at, 4), QStringLiteral("IMAP · ανανέωση 09:05 · 4 νέα"));
    EXPECT_EQ(ui::daysLabel(1), QStringLiteral("1 ημέρα"));
    EXPECT_EQ(ui::daysLabel(14), QStringLiteral("14 ημέρες"));
    // The menu runs from 1 to 60 days in ten entries. The current choice, 7, is the fifth and
    // alone expected to be marked among the entries compared here.
    const QList<ui::DayChoice> menu = ui::dayMenu(7);
    ASSERT_EQ(menu.size(), 10);
    EXPECT_EQ(menu.front(), (ui::DayChoice{1, QStringLiteral("1 ημέρα"), false}));
    EXPECT_EQ(menu[4], (ui::DayChoice{7, QStringLiteral("7 ημέρες"), true}));
    EXPECT_EQ(menu.back().days, 60);
}

// Shoots when the test says so; knows whether a shot is pending.
class ManualShot final : public ui::OneShot {
public:
    // The slot belongs to the test's doubles and is written even by the destructor, so it must
    // outlive this object.
    explicit ManualShot(std::function<void()> *shot) : m_shot(shot) {}
    // Emptying the slot here lets a test see that destroying the debouncer leaves no shot behind
    // that could still be called.
    ~ManualShot() override { *m_shot = nullptr; }
    void start(std::chrono::milliseconds after, std::function<void()> shot) override
    {
        // Each start is held to the debounce interval, and storing the new shot replaces an
        // earlier one, so a slot holds one shot at most.
        EXPECT_EQ(after, ui::daysDebounce);
        *m_shot = std::move(shot);
    }
    void cancel() override { *m_shot = nullptr; }

private:
    std::function<void()> *m_shot;
};

// The hooks capture this object and the shot holds the address of its member, so it must stay in
// place and outlive the debouncer it makes.
struct DaysDoubles {
    QList<int> saved;
    QList<int> refreshedWith;
    QStringList failures;
    int days = 3;  // what the state's settings hold
    bool running = false;
    // The days a refresh already under way was started with; read only while running is set.
    int runningDays = 3;
    bool saveFails = false;
    std::function<void()> shot;

    std::unique_ptr<ui::DaysDebouncer> make()
    {
        return std::make_unique<ui::DaysDebouncer>(std::make_unique<ManualShot>(&shot),
                                                   ui::DaysDebouncer::Hooks{
                                                       .save = [this](int chosen) -> QCoro::Task<> {
                                                           // The short sleep makes the save finish on a later
                                                           // turn of the event loop, so the tests have to wait
                                                           // for its result and a failure is thrown only after
                                                           // the suspension.
                                                           co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                                                           if (saveFails)
                                                               throw base::UserError(
                                                                   QStringLiteral("Ο δίσκος είναι γεμάτος."));
                                                           // Reached only when the save succeeds, so a failed
                                                           // one leaves both the record and the days as they
                                                           // were.
                                                           saved.append(chosen);
                                                           days = chosen;
                                                       },
                                                       .refreshRunning = [this] { return running; },
                                                       .refresh = [this]() -> QCoro::Task<> {
                                                           // Joining the refresh under way lists the days it started
                                                           // with.
                                                           const int listed = running ? runningDays : days;
                                                           co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                                                           // Cleared only after the wait: calls made before
                                                           // that join the old refresh, and the next one lists
                                                           // the current days.
                                                           running = false;
                                                           refreshedWith.append(listed);
                                                       },
                                                       .failed = [this](QString message) { failures.append(message); },
                                                   });
    }
};

TEST(DaysDebouncerTest, SevenThenFourteenSavesAndRefreshesOnceWithFourteen)
{
    DaysDoubles doubles;
    const std::unique_ptr<ui::DaysDebouncer> debouncer = doubles.make();
    debouncer->choose(7);
    debouncer->choose(14);
    // The second choice replaces the first before anything is saved.
    EXPECT_EQ(debouncer->pending(), 14);
    ASSERT_TRUE(doubles.shot);
    doubles.shot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !doubles.refreshedWith.isEmpty(); }, 2000));
    // The wait above ends at the first refresh; this pause gives a surplus save or refresh time to
    // show up in the lists.
    testsupport::quietWindow();
    EXPECT_EQ(doubles.saved, QList<int>{14});
    EXPECT_EQ(doubles.refreshedWith, QList<int>{14});
    EXPECT_EQ(debouncer->pending(), std::nullopt);
}

// The first refresh call finds one running and records its 3 days, then clears the flag. A second
// call is needed to record the 14 that the save has stored, hence the order 3, 14.
TEST(DaysDebouncerTest, ARunningRefreshIsWaitedForNotJoined)
{
    DaysDoubles doubles;
    doubles.running = true;
    const std::unique_ptr<ui::DaysDebouncer> debouncer = doubles.make();
    debouncer->choose(14);
    doubles.shot();
    // A debouncer content with joining the running refresh would stop at one entry, and this wait
    // would time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return doubles.refreshedWith.size() == 2; }, 2000));
    EXPECT_EQ(doubles.refreshedWith, (QList<int>{3, 14}));
}

TEST(DaysDebouncerTest, ClosingCancelsAndAFailedSaveIsToldWithoutRefresh)
{
    DaysDoubles doubles;
    {
        // The inner scope destroys the debouncer while a choice of 7 is still pending, which is
        // what closing the window amounts to here.
        const std::unique_ptr<ui::DaysDebouncer> debouncer = doubles.make();
        debouncer->choose(7);
    }
    EXPECT_FALSE(doubles.shot);
    testsupport::quietWindow();
    EXPECT_TRUE(doubles.saved.isEmpty());

    // The same doubles serve the second half, which works because the first half left every list
    // empty.
    doubles.saveFails = true;
    const std::unique_ptr<ui::DaysDebouncer> debouncer = doubles.make();
    debouncer->choose(5);
    doubles.shot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !doubles.failures.isEmpty(); }, 2000));
    // The hook receives the whole sentence: a fixed opening followed by the text of the thrown
    // error.
    EXPECT_EQ(doubles.failures.front(), QStringLiteral("Δεν αποθηκεύτηκαν οι ημέρες: Ο δίσκος είναι γεμάτος."));
    EXPECT_TRUE(doubles.refreshedWith.isEmpty());
}

TEST(SupportTextsTest, AboutLinesAndReportMessage)
{
    const QStringList contacts{QStringLiteral("✉  ") + app::supportEmail()};
    EXPECT_EQ(ui::contactLines(), contacts);
    const QString version = QStringLiteral("Brevanto %1 (έκδοση Windows)").arg(app::programVersion());
    // An empty line parts the heading from the contacts; an account, when there is one, goes
    // before that line.
    EXPECT_EQ(ui::aboutLines(std::nullopt, contacts), (QStringList{version, QString(), contacts.front()}));
    EXPECT_EQ(ui::aboutLines(QStringLiteral("a@b.gr"), contacts),
              (QStringList{version, QStringLiteral("Λογαριασμός Kolvex: a@b.gr"), QString(), contacts.front()}));
    EXPECT_EQ(ui::remoteHelpIdLine(std::nullopt), QStringLiteral("Brevanto ") + app::programVersion());

    const QString tail = QStringLiteral("\n\nΔεν περιέχει κωδικούς πρόσβασης ή κλειδιά.");
    // With "outlook" as the second field the message speaks of a prepared mail; with an empty one
    // it tells where the file was saved.
    EXPECT_TRUE(ui::reportMessage({QStringLiteral("/home/k/Desktop/r.zip"), QStringLiteral("outlook")})
                    .startsWith(QStringLiteral("Ετοιμάστηκε email")));
    // Only the file's name, cut by the system's own separators.
    EXPECT_EQ(ui::reportMessage({QStringLiteral("/home/k/Desktop/Brevanto-αναφορά.zip"), QString()}),
              QStringLiteral("Η αναφορά αποθηκεύτηκε στην Επιφάνεια εργασίας (Brevanto-αναφορά.zip).\nΣτείλτε τη στον "
                             "προμηθευτή σας.")
                  + tail);
}

}  // namespace

// The statistics, picking and customer history pages over the demo statistics.
#include "ui/reports/customer_history_page.h"
#include "ui/reports/picking_page.h"
#include "ui/reports/statistics_page.h"

#include "app/stats/stats_totals.h"
#include "ui/common/page_stack.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/common/theme.h"
#include "ui/order/order_dialogs.h"

#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"

#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using testsupport::athens;

namespace {

// The default window size.
constexpr QSize windowSize(1440, 900);

// Each test starts in demo mode with the clock fixed, opens a page on a stack from newStack() and
// reaches it through top(), which also waits for it to load. The pages are then driven by clicks
// on named widgets and checked through their labels.
class ReportPagesTest : public testsupport::StateScreenTest {
protected:
    // The clock goes in after start({}) and before a test opens a page, so "today" is 30 March
    // 2026 on the pages and in the checks. The services get a pointer to a member of the fixture,
    // which stays the owner.
    void SetUp() override
    {
        StateScreenTest::SetUp();
        ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
        start({});
        state.services().clock = &m_clock;
        // A failed assertion in SetUp() keeps the test body from running. Counts such as the 43
        // orders hold only for the demo records.
        ASSERT_TRUE(state.demoMode());
    }

    // The stack begins with an empty widget at the bottom, which the pages' open() calls get as
    // widget(0). It counts towards depth(), so a page opened from another page stands at depth 3.
    std::unique_ptr<ui::PageStack> newStack()
    {
        auto stack = std::make_unique<ui::PageStack>(new QWidget);
        stack->resize(windowSize);
        return stack;
    }
    // Waiting runs the event loop, so a load in the background can finish; it gives up after five
    // seconds. The checks are EXPECT because the ASSERT macros can't be used in a function that
    // returns a value.
    template <typename Page>
    static Page &top(ui::PageStack &stack)
    {
        auto *page = qobject_cast<Page *>(stack.currentWidget());
        EXPECT_TRUE(page);
        EXPECT_TRUE(QTest::qWaitFor([page] { return page && page->loaded(); }, 5000));
        return *page;
    }
    static QString text(QWidget &within, const char *name)
    {
        const auto *label = within.findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // isHidden() is used rather than isVisible() because most stacks here are never shown: a child
    // of a window not yet shown is not visible, yet counts as hidden only if it was hidden itself.
    static QStringList texts(QWidget &within, const char *name)
    {
        QStringList found;
        for (const QLabel *label : within.findChildren<QLabel *>(QString::fromLatin1(name)))
            if (!label->isHidden())
                found.append(label->text());
        return found;
    }
    static QPushButton *button(QWidget &within, const QString &name) { return within.findChild<QPushButton *>(name); }
    // The page shot in each language and theme at the window's size.
    template <typename Page>
    void shootAll(const QString &name, const std::function<void(ui::PageStack &)> &openPage,
                  const std::function<void(Page &)> &arrange = {})
    {
        // Each pass builds its own stack and page, so none is carried over from one language or
        // theme to the next. The page is loaded before arrange runs, so arrange can click on rows
        // that come from the records.
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            const std::unique_ptr<ui::PageStack> stack = newStack();
            openPage(*stack);
            Page &page = top<Page>(*stack);
            if (arrange)
                arrange(page);
            const QString shot = name + u'_' + suffix;
            EXPECT_FALSE(testsupport::saveScreenshot(*stack, shot, windowSize).isEmpty()) << shot.toStdString();
        });
    }

    // A demo day with orders and at least two customers.
    QDate busyDay()
    {
        // Walks back from today over 40 days, today included, and returns the newest day that has
        // two customers and four lines, so the tests don't depend on a fixed date in the demo
        // records.
        const QList<app::OrderStat> records = testsupport::runTask(state.loadStats());
        for (int back = 0; back < 40; ++back) {
            // The false asks for the orders made on that day, not those to be delivered on it.
            const app::PickDay pick = app::PickDay::of(records, m_clock.today().addDays(-back), false, m_clock);
            if (pick.customers >= 2 && pick.lines.size() >= 4)
                return pick.day;
        }
        // ADD_FAILURE marks the test as failed without leaving the function, so an invalid date
        // still has to be returned.
        ADD_FAILURE() << "no busy demo day";
        return {};
    }

    // A Monday, the day after summer time began in Athens.
    testsupport::FixedClock m_clock{QDateTime(QDate(2026, 3, 30), QTime(11, 0), athens), athens};
};

}  // namespace

TEST_F(ReportPagesTest, StatisticsPeriodsRecomputeAndTheBarsOpenACustomersHistory)
{
    const std::unique_ptr<ui::PageStack> stack = newStack();
    ui::StatsPage::open(stack->widget(0), state);
    ui::StatsPage &page = top<ui::StatsPage>(*stack);
    // With this attribute set before show(), the stack is laid out and handles events as a shown
    // window does, but nothing appears on the desktop. The mouse click on the bars further down
    // needs that layout.
    stack->setAttribute(Qt::WA_DontShowOnScreen);
    stack->show();
    EXPECT_TRUE(page.wide());
    EXPECT_EQ(page.period(), 30);
    EXPECT_TRUE(button(page, QStringLiteral("statsPeriod30"))->isChecked());

    // Period 0 has no limit in days and takes in all the records.
    button(page, QStringLiteral("statsPeriod0"))->click();
    EXPECT_EQ(page.period(), 0);
    EXPECT_FALSE(button(page, QStringLiteral("statsPeriod30"))->isChecked());
    // value(0) gives an empty string if there are no tiles, so the check fails instead of reading
    // past the end of the list.
    EXPECT_EQ(texts(page, "statsTileValue").value(0), QStringLiteral("43")) << "the demo's 43 orders";
    EXPECT_EQ(texts(page, "statsTileValue").value(2), QStringLiteral("100%"));
    EXPECT_EQ(texts(page, "lateName").size(), 2) << "the demo's two late customers";

    button(page, QStringLiteral("statsPeriod1"))->click();
    // The list is copied out of the page. Its size is what the first tile has to show, so the
    // check holds however many orders the demo has today.
    const QList<app::OrderStat> today = *page.inPeriod();
    EXPECT_EQ(texts(page, "statsTileValue").value(0), QString::number(today.size()));

    // The customers' list opens a history; the late customers' rows too.
    button(page, QStringLiteral("statsPeriod0"))->click();
    // Several lists may carry this name; findChild returns the first, which has to be the
    // customers' list, as rows of the items' list open nothing.
    QWidget *bars = page.findChild<QWidget *>(QStringLiteral("statsBars"));
    ASSERT_TRUE(bars);
    QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(10, 10));
    ui::CustomerPage &history = top<ui::CustomerPage>(*stack);
    EXPECT_FALSE(history.history()->orders.isEmpty());
    // The empty widget, the statistics and the history.
    EXPECT_EQ(stack->depth(), 3);
    stack->pop(&history);
    // The event loop gets a turn to finish the removal before the next page is opened, as depth 3
    // is expected again. The history reference must not be used after the pop.
    testsupport::turnEventLoop();

    button(page, QStringLiteral("statsPicking"))->click();
    // Called only for its checks: the page on top must be the picking page, and it must load.
    top<ui::PickingPage>(*stack);
    EXPECT_EQ(stack->depth(), 3);

    {
        const std::unique_ptr<ui::PageStack> narrow = newStack();
        ui::StatsPage::open(narrow->widget(0), state);
        top<ui::StatsPage>(*narrow);
        // The screenshot is what brings the stack from 1440 to 640 wide, so wide() is asked only
        // afterwards.
        EXPECT_FALSE(
            testsupport::saveScreenshot(*narrow, QStringLiteral("statistics_narrow_el_light"), {640, 900}).isEmpty());
        EXPECT_FALSE(top<ui::StatsPage>(*narrow).wide());
    }

    shootAll<ui::StatsPage>(QStringLiteral("statistics"),
                            [this](ui::PageStack &on) { ui::StatsPage::open(on.widget(0), state); });
}

TEST_F(ReportPagesTest, StatisticsWithoutRecordsSayWhatWillCount)
{
    app::Settings settings = state.settings();
    // Without demo mode the page reads the stored statistics, and this test stores none. The
    // setting has to be saved before the page opens.
    settings.demo = false;
    testsupport::runTask(state.saveSettings(settings));
    const std::unique_ptr<ui::PageStack> stack = newStack();
    ui::StatsPage::open(stack->widget(0), state);
    // The file is read in the background; until then the page waits.
    auto *waiting = qobject_cast<ui::StatsPage *>(stack->currentWidget());
    // top() can't be used yet, since it waits for the load to finish and the state before that is
    // what is checked here.
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->loaded());
    EXPECT_FALSE(waiting->findChild<QProgressBar *>(QStringLiteral("statsProgress"))->isHidden());
    ui::StatsPage &page = top<ui::StatsPage>(*stack);
    EXPECT_TRUE(text(page, "statsEmpty").startsWith(QStringLiteral("Δεν υπάρχουν ακόμα στατιστικά.")));
    // With nothing to count the tiles are left out altogether, not shown with zeros.
    EXPECT_TRUE(page.findChildren<QWidget *>(QStringLiteral("statsTile")).isEmpty());
}

TEST_F(ReportPagesTest, PickingTicksStayPerViewAndDayAndTheWorkbookIsSaved)
{
    testsupport::FakePrograms programs;
    // The export opens the finished workbook with xdg-open. The recorder takes that call and keeps
    // its arguments, so no desktop program starts.
    programs.addRecorder(QStringLiteral("xdg-open"));
    app::Settings settings = state.settings();
    // The Greek folder name makes the saved path non-ASCII, which must come through intact both in
    // the message and in the program's argument.
    settings.outDir = m_dir.filePath(QStringLiteral("Εξαγωγές"));
    testsupport::runTask(state.saveSettings(settings));

    const std::unique_ptr<ui::PageStack> stack = newStack();
    ui::PickingPage::open(stack->widget(0), state);
    ui::PickingPage &page = top<ui::PickingPage>(*stack);
    EXPECT_EQ(page.day(), m_clock.today());
    const QDate day = busyDay();
    page.setDay(day);
    // The summary begins with the date, followed by a space and the counts; only that first part
    // is compared.
    EXPECT_EQ(text(page, "pickingSummary").section(u' ', 0, 0), day.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("pickingEmpty"))->isHidden());
    EXPECT_FALSE(button(page, QStringLiteral("pickingExcel"))->isHidden());
    EXPECT_TRUE(button(page, QStringLiteral("pickingShare"))->isHidden());

    // The rows are searched for again at each use, so the test holds no pointer to a row across a
    // change of view or day.
    const auto rows = [&page] { return page.findChildren<QFrame *>(QStringLiteral("pickRow")); };
    ASSERT_FALSE(rows().isEmpty());
    QTest::mouseClick(rows()[0], Qt::LeftButton);
    EXPECT_EQ(text(*rows()[0], "pickTick"), QStringLiteral("☑"));
    // Ticks are kept by key, and the key by customer also contains the customer's name. The tick
    // just set therefore matches no row in this view.
    page.setByCustomer(true);
    for (QFrame *row : rows())
        EXPECT_EQ(text(*row, "pickTick"), QStringLiteral("☐")) << "a tick by product is none by customer";
    page.setByCustomer(false);
    page.setDay(day.addDays(-1));
    page.setDay(day);
    EXPECT_EQ(text(*rows()[0], "pickTick"), QStringLiteral("☑")) << "ticks stay when the day changes and back";

    button(page, QStringLiteral("pickingExcel"))->click();
    // The export goes on after the click returns. exporting() must be true by then, or this wait
    // would end before the file is written.
    ASSERT_TRUE(QTest::qWaitFor([&page] { return !page.exporting(); }, 5000));
    const QString saved = QDir(settings.outDir).filePath(app::pickFileName(day, QStringLiteral("xlsx")));
    EXPECT_EQ(ui::shownSnack(&page), QStringLiteral("Αποθηκεύτηκε: ") + saved);
    EXPECT_EQ(programs.awaitRecordedArguments(QStringLiteral("xdg-open")), QStringList{saved});

    // The date picker reaches back to 2024 and up to today; yesterday picked is the "Χθες" chip.
    stack->setAttribute(Qt::WA_DontShowOnScreen);
    stack->show();
    button(page, QStringLiteral("pickingThirdDay"))->click();
    // The click returns while the picker is still open, so the test can look it up under the stack
    // and answer it.
    auto *picker = stack->findChild<ui::WindowDialog *>(QStringLiteral("deliveryPicker"));
    ASSERT_TRUE(picker);
    auto *calendar = picker->findChild<QCalendarWidget *>();
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), m_clock.today());
    EXPECT_EQ(calendar->selectedDate(), day);
    calendar->setSelectedDate(m_clock.today().addDays(-1));
    picker->answer(ui::dialogYes);
    // The answer reaches the page through the event loop, so the new day is waited for rather than
    // read at once.
    ASSERT_TRUE(QTest::qWaitFor([&page, this] { return page.day() == m_clock.today().addDays(-1); }, 5000));
    EXPECT_TRUE(button(page, QStringLiteral("pickingOtherDay"))->isChecked());
    EXPECT_FALSE(button(page, QStringLiteral("pickingThirdDay"))->isChecked());
    // While the day was an older one the third chip could show its date; with yesterday chosen it
    // goes back to its general label.
    EXPECT_EQ(button(page, QStringLiteral("pickingThirdDay"))->text(), QStringLiteral("Άλλη ημέρα…"));

    // By delivery the day moves to tomorrow, and the picker reaches 90 days ahead.
    button(page, QStringLiteral("pickingDayKindSecond"))->click();
    EXPECT_EQ(page.day(), m_clock.today().addDays(1));
    EXPECT_TRUE(button(page, QStringLiteral("pickingOtherDay"))->isChecked());
    EXPECT_EQ(button(page, QStringLiteral("pickingOtherDay"))->text(), QStringLiteral("Αύριο"));
    // The answered picker must be gone first, or the search below could find it instead of the new
    // one.
    ASSERT_TRUE(QTest::qWaitFor([&stack] { return !stack->findChild<ui::WindowDialog *>(); }, 5000));
    page.pickDay();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (picker = stack->findChild<ui::WindowDialog *>(QStringLiteral("deliveryPicker"))) != nullptr; }));
    // 90 days after 30 March is 28 June 2026.
    EXPECT_EQ(picker->findChild<QCalendarWidget *>()->maximumDate(), m_clock.today().addDays(90));
    // An answer of nullopt closes the picker without a choice.
    ASSERT_TRUE(testsupport::answered(picker, [picker] { picker->answer(std::nullopt); }));
    EXPECT_EQ(page.day(), m_clock.today().addDays(1)) << "a dismissed picker changes nothing";

    // On a phone-sized window the code goes under the name and the controls wrap.
    {
        const std::unique_ptr<ui::PageStack> narrow = newStack();
        ui::PickingPage::open(narrow->widget(0), state);
        // A new page opens on today, so the busy day has to be set again.
        top<ui::PickingPage>(*narrow).setDay(day);
        EXPECT_FALSE(
            testsupport::saveScreenshot(*narrow, QStringLiteral("picking_narrow_el_light"), {420, 800}).isEmpty());
        EXPECT_TRUE(top<ui::PickingPage>(*narrow).findChildren<QLabel *>(QStringLiteral("pickCode")).isEmpty());
    }

    shootAll<ui::PickingPage>(
        QStringLiteral("picking"), [this](ui::PageStack &on) { ui::PickingPage::open(on.widget(0), state); },
        [day](ui::PickingPage &shown) { shown.setDay(day); });
    shootAll<ui::PickingPage>(
        QStringLiteral("picking_by_customer"),
        [this](ui::PageStack &on) { ui::PickingPage::open(on.widget(0), state); },
        [day](ui::PickingPage &shown) {
            shown.setDay(day);
            shown.setByCustomer(true);
        });
    shootAll<ui::PickingPage>(
        QStringLiteral("picking_empty_delivery"),
        [this](ui::PageStack &on) { ui::PickingPage::open(on.widget(0), state); },
        [](ui::PickingPage &shown) { shown.setByDelivery(true); });
}

TEST_F(ReportPagesTest, TheOrderPagesSlotOpensTheCustomersHistoryWithItsFiguresAndOrders)
{
    const QList<app::OrderStat> records = testsupport::runTask(state.loadStats());
    // Also guards most[0] below, which needs at least one customer.
    ASSERT_FALSE(records.isEmpty());
    // The demo customer with most orders.
    const app::Totals totals = app::Totals::of(records);
    const auto most = app::Totals::top(
        totals.byCustomer, [](const auto &count) { return count.orders; }, 1);
    const QString name = most[0].first;
    // The totals are keyed by name alone, so the code is looked up in the records; the last one
    // with that name decides.
    QString code;
    for (const app::OrderStat &record : records)
        if (record.customer == name)
            code = record.customerCode;

    const std::unique_ptr<ui::PageStack> stack = newStack();
    // The slot is how the order page reaches this page. It must be filled before it is called.
    ASSERT_TRUE(ui::screenSlots().customerHistory);
    ui::screenSlots().customerHistory(stack->widget(0), state, name, code);
    ui::CustomerPage &page = top<ui::CustomerPage>(*stack);
    EXPECT_EQ(page.history()->orders.size(), most[0].second.orders);
    // A customer's name is data and may contain something like "<b>". As plain text the label
    // shows it as written instead of reading it as markup.
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("customerTitle"))->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text(page, "customerSubtitle").startsWith(code));
    EXPECT_EQ(texts(page, "figureValue").size(), 4);
    // The page lists at most 40 orders, while the history itself holds them all.
    EXPECT_EQ(texts(page, "historyOrderTitle").size(), std::min<qsizetype>(40, most[0].second.orders));
    EXPECT_FALSE(texts(page, "usualName").isEmpty());
    // Side by side from 700 wide, one under the other below.
    stack->setAttribute(Qt::WA_DontShowOnScreen);
    stack->show();
    // The stack is already shown, so a resize reaches the page; sending the posted events lets a
    // pending change of layout happen before its class name is read.
    const auto cardsAt = [&](int width) {
        stack->resize(width, 900);
        QCoreApplication::sendPostedEvents();
        return page.findChild<QWidget *>(QStringLiteral("customerCards"))->layout()->metaObject()->className();
    };
    EXPECT_STREQ(cardsAt(699), "QVBoxLayout");
    EXPECT_STREQ(cardsAt(700), "QHBoxLayout");

    shootAll<ui::CustomerPage>(
        QStringLiteral("customer_history"),
        [this, &name, &code](ui::PageStack &on) { ui::CustomerPage::open(on.widget(0), state, name, code); },
        [](ui::CustomerPage &shown) {
            QWidget *first = shown.findChild<QWidget *>(QStringLiteral("historyOrder"));
            QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(4, 4));
        });

    // A customer without records.
    ui::CustomerPage::open(stack->widget(0), state, QStringLiteral("Κανείς <b>"), {});
    // Opened above the first customer's page, so top() returns this one. The name matches no
    // record and the code is empty.
    ui::CustomerPage &nobody = top<ui::CustomerPage>(*stack);
    EXPECT_EQ(text(nobody, "customerEmpty"),
              QStringLiteral("Δεν υπάρχουν ακόμα παραγγελίες αυτού του πελάτη από αυτή τη συσκευή."));
}

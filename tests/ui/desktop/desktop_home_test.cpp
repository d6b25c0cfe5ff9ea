// The desktop main window over the demo inbox: it lists, opens and keeps the
// order page across notices, replaces it only for another entry, shows an
// order the assistant opened as it stands, and what the clerk sees.
#include "ui/desktop/desktop_home.h"

#include "platform/background.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_source.h"
#include "tests/ui/desktop/desktop_window_fixture.h"
#include "tests/ui/desktop/refresh_doubles.h"
#include "ui/common/elided_label.h"
#include "ui/common/page_stack.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/common/window_dialog.h"
#include "ui/desktop/desktop_sidebar.h"
#include "ui/desktop/empty_pane.h"
#include "ui/desktop/key_figures.h"
#include "ui/desktop/mail_list.h"
#include "ui/desktop/status_bar.h"
#include "ui/order/desk_order_view.h"
#include "ui/order/desk_table_rules.h"
#include "ui/order/mail_pane_rules.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_dispatch_state_p.h"
#include "ui/order/order_page.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

namespace {

// Adds to the window fixture the three things these tests read again and again. The helpers look
// the widgets up anew on each call, so they stay right when a selection replaces the page.
class DesktopHomeTest : public testsupport::DesktopWindowTest {
protected:
    // A page can be there before its order is, so this polls for both, up to ten seconds. On a
    // timeout the expectation fails but the call still returns, possibly null, which is why some
    // callers assert on the result.
    ui::OrderPage *openedPage()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return home().orderPage() && home().orderPage()->order(); }, 10000));
        return home().orderPage();
    }
    QString statusText() { return home().findChild<ui::StatusBar *>()->left()->text(); }
    // The index counts the cards from 0 and is not checked, so it has to lie within the band.
    QString figure(int index) { return home().findChild<ui::KeyFigureBand *>()->cards()[index]->figure().value; }
};

}  // namespace

// Goes through real clicks and keys, so the way from a row to the selection and on to the page is
// covered too. The demo inbox needs two entries, or Down would have nowhere to go.
TEST_F(DesktopHomeTest, OpensAnEntryAndKeepsItsPageAcrossNoticesUntilAnotherIsSelected)
{
    const QList<mail::MailHeader> all = state.allMails();
    ASSERT_GE(all.size(), 2);
    ui::DesktopHome &window = home();
    EXPECT_EQ(window.findChild<ui::ElidedLabel *>(QStringLiteral("mailListCount"))->text(),
              QStringLiteral("%1 · τελευταίες 3 ημέρες").arg(all.size()));
    EXPECT_NE(window.mailList()->row(all[0].id), nullptr);
    EXPECT_TRUE(window.findChild<ui::EmptyPane *>()->isVisible());
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("emptyPaneText"))->text(),
              QStringLiteral("Διαλέξτε ένα email από τα αριστερά\nή «Νέα παραγγελία» για φωτογραφία ή μήνυμα Viber"));
    EXPECT_TRUE(window.findChild<ui::StatusBar *>()->right()->text().startsWith(QStringLiteral("Demo · ")));

    QTest::mouseClick(window.mailList()->row(all[0].id), Qt::LeftButton);
    ui::OrderPage *page = openedPage();
    ASSERT_NE(page, nullptr);
    settle();
    const std::shared_ptr<app::Order> order = page->order();
    EXPECT_EQ(state.currentOrder(), order);
    // Opening an entry leaves the focus in the list, so the arrow keys go on moving the selection.
    EXPECT_EQ(window.focusWidget(), window.mailList());
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("%1 είδη βρέθηκαν").arg(order->rows.size())));
    EXPECT_EQ(figure(2), QString::number(order->toCheck()));

    // An edit notifies; the page and its order stay.
    ASSERT_FALSE(order->rows.isEmpty());
    // The order is changed in place through the shared pointer, and touch() then sends the notice.
    // The status line has to count one row fewer while page and order remain the same objects.
    order->rows.removeLast();
    state.touch();
    settle();
    settle();
    EXPECT_EQ(window.orderPage(), page);
    EXPECT_EQ(window.orderPage()->order(), order);
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("%1 είδη βρέθηκαν").arg(order->rows.size())));

    // Down selects the next entry, which replaces the page.
    QTest::keyClick(window.mailList(), Qt::Key_Down);
    EXPECT_EQ(window.selected()->id, all[1].id);
    ui::OrderPage *next = openedPage();
    // The orders are compared rather than the pages. The first order is still held by the shared
    // pointer above, so the new one cannot have the same address by chance.
    EXPECT_NE(next->order(), order);
    QTest::keyClick(window.mailList(), Qt::Key_Up);
    EXPECT_EQ(window.selected()->id, all[0].id);
    QTest::keyClick(window.mailList(), Qt::Key_Up);  // the first row: left to the screen
    EXPECT_EQ(window.selected()->id, all[0].id);
}

// Selecting the entry that is already selected counts as a selection as well: it clears the status
// text and keeps a page open.
TEST_F(DesktopHomeTest, AStatusTextLastsUntilTheNextSelection)
{
    const QList<mail::MailHeader> all = state.allMails();
    ui::DesktopHome &window = home();
    window.select(all[0]);
    openedPage();
    window.setStatus(QStringLiteral("✔ Αποθηκεύτηκε"));
    settle();
    EXPECT_EQ(statusText(), QStringLiteral("✔ Αποθηκεύτηκε"));
    window.select(all[0]);  // the same one
    EXPECT_NE(statusText(), QStringLiteral("✔ Αποθηκεύτηκε"));
    EXPECT_NE(window.orderPage(), nullptr);
}

// The order is put into the state before its entry is selected, with a row no reading of the mail
// would give. If the window read the mail again, that row would be lost. The inbox has to hold at
// least three entries.
TEST_F(DesktopHomeTest, AnOrderTheAssistantOpenedIsShownAsItStands)
{
    const QList<mail::MailHeader> all = state.allMails();
    auto opened = std::make_shared<app::Order>();
    opened->header = all[1];
    engine::Row edited;
    edited.src = QStringLiteral("ουίσκι 3");
    edited.name = QStringLiteral("Διορθωμένο από τον βοηθό");
    edited.qty = QStringLiteral("3");
    edited.score = 100;
    opened->rows = {edited};
    state.setCurrentOrder(opened);
    home().select(all[1]);
    // Read without waiting: an order that is already current has to be on the page when select()
    // returns.
    ui::OrderPage *page = home().orderPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->order(), opened);
    EXPECT_EQ(page->order()->rows.size(), 1);
    EXPECT_EQ(page->order()->rows[0].name, QStringLiteral("Διορθωμένο από τον βοηθό"));

    // Another entry is opened from its mail, as always.
    home().select(all[2]);
    EXPECT_NE(openedPage()->order(), opened);
}

// The scan is both listed and open, so its two lives can be told apart: the list drops it by date,
// the page keeps it for the order it holds.
TEST_F(DesktopHomeTest, AnOpenScanStaysWhenTheDaysWindowSlidesPastIt)
{
    const QString id = testsupport::runTask(state.addText(QStringLiteral("ουίσκι 2\nτζιν 3")));
    ui::DesktopHome &window = home();
    window.selectId(id);
    // A QPointer turns null when the page is deleted, which the last check relies on; a plain
    // pointer would dangle there.
    const QPointer<ui::OrderPage> page = openedPage();
    ASSERT_NE(page, nullptr);
    const qsizetype listed = window.visible().size();

    // Five days on, the scan is older than the three days shown. The refresh applies the new
    // window, and the list must lose exactly this one entry.
    m_clock.set(m_clock.now().addDays(5));
    testsupport::runTask(state.refresh());
    settle();
    EXPECT_EQ(window.visible().size(), listed - 1);
    ASSERT_TRUE(window.selected());
    EXPECT_EQ(window.selected()->id, id);
    EXPECT_EQ(window.orderPage(), page);

    // Once another entry is chosen the scan's page goes for good.
    window.select(state.allMails()[0]);
    EXPECT_TRUE(page.isNull());
}

// The minimum is worked out from the same settings the window uses. Being above 640 shows that the
// mail pane is counted in, and the page must get that much while the list still keeps its own
// least width.
TEST_F(DesktopHomeTest, TheListColumnLeavesTheOrderTableWithoutSidewaysScrolling)
{
    ui::DesktopHome &window = home();
    window.select(state.allMails()[0]);
    ui::OrderPage *page = openedPage();
    settle();
    const int minimum = ui::deskMinimumWidth(state.settings().emailPane, ui::paneWidthFirst);
    EXPECT_GT(minimum, 640);
    EXPECT_GE(page->width(), minimum);
    EXPECT_GE(window.listColumn(), ui::listWidthMin);
}

TEST_F(DesktopHomeTest, TheWindowWithADemoOrderInBothThemesAndLanguages)
{
    const QList<mail::MailHeader> all = state.allMails();
    ui::DesktopHome &window = home();
    window.select(all[0]);
    openedPage();
    // The lambda runs once for each combination, and the suffix goes into the file name so that
    // one picture does not overwrite another.
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        settle();
        EXPECT_FALSE(
            testsupport::saveScreenshot(window, QStringLiteral("desktop_home_") + suffix, {1440, 900}).isEmpty());
    });
    // The order with the longest names, in the window at its first size, the
    // sidebar folded, the list at its first width and the mail pane shown.
    window.select(longestMail());
    ui::OrderPage *page = openedPage();
    // The mail pane takes width from the table, so without it the checks below would not test the
    // narrow case.
    ASSERT_TRUE(state.settings().emailPane);
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        settle();
        EXPECT_FALSE(testsupport::saveScreenshot(window, QStringLiteral("desktop_order_window_") + suffix, {1440, 900})
                         .isEmpty());
        auto *desk = page->findChild<ui::DeskOrderView *>();
        // This is the scroll area around the order, while the table has a scroll bar of its own,
        // checked below. A maximum of 0 means there is nothing to scroll.
        EXPECT_EQ(desk->findChild<QScrollArea *>()->horizontalScrollBar()->maximum(), 0) << suffix.toStdString();
        // Every column within the table, the table not scrolling sideways.
        QTableView *table = desk->table();
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << suffix.toStdString();
        const int columns = table->model()->columnCount();
        EXPECT_EQ(columns, 6);
        // Position plus width of the last column is the right edge of the table's content, which
        // must not pass the viewport.
        EXPECT_LE(table->columnViewportPosition(columns - 1) + table->columnWidth(columns - 1),
                  table->viewport()->width());
        // The demo's names are short: whole, beside the whole confidence.
        const int name = int(ui::columnOf(ui::deskColumns(true), ui::DeskColumnKind::name));
        // The text's width in pixels has to fit the column less the padding on both sides, or the
        // name would be cut short.
        for (const engine::Row &row : page->order()->rows)
            EXPECT_LE(table->fontMetrics().horizontalAdvance(row.name), table->columnWidth(name) - 2 * ui::cellPadding)
                << suffix.toStdString();
    });
    window.select(std::nullopt);
    settle();
    EXPECT_FALSE(testsupport::saveScreenshot(window, QStringLiteral("desktop_home_empty"), {1440, 900}).isEmpty());
}

// The count of new mail decides the sound, and a failed read leaves that count as it was. So a
// failure after new mail sounds again, while a successful read of the same list brings the count
// to none.
TEST_F(DesktopHomeTest, TheMinuteTickSoundsForMailTheListBeforeLackedAndWhileAFailureKeepsTheCount)
{
    using Answer = testsupport::SourceScript::Answer;
    testsupport::SourceScript script;
    const auto a = testsupport::entry(QStringLiteral("a"), 2, QStringLiteral("Παραγγελία"));
    const auto b = testsupport::entry(QStringLiteral("b"), 1, QStringLiteral("Παραγγελία"));
    // One answer is used up for each read: the first by the start, the other five by the five
    // ticks below.
    script.answers = {Answer{},
                      Answer{{a}},
                      Answer{{a, b}},
                      Answer{{}, QStringLiteral("όχι")},
                      Answer{{}, QStringLiteral("όχι")},
                      Answer{{a, b}, {}, std::chrono::milliseconds(50)}};
    // The scripted source has to be in place before home() is called, since the start's read must
    // already come from it.
    useScriptedMail(script);
    ASSERT_EQ(script.lists, 1);  // the empty inbox of the start
    home();
    ASSERT_TRUE(m_tick);

    // New mail after an empty list, new mail, two failures, the same mail again.
    const int sounds[] = {0, 1, 2, 3, 3};
    for (const int expected : sounds) {
        m_tick();
        m_tick();  // while that refresh runs: nothing
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loading(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_sound.played == expected; })) << script.lists;
    }
    // One read at the start and one for each of the five steps. The second tick of a step would
    // push this above 6 if it started a read.
    EXPECT_EQ(script.lists, 6);
    EXPECT_EQ(home().visible().size(), 2);
}

// A full page hides the home window, so the tick must not depend on the window being visible. Each
// read brings one more mail than the one before, and so each of the two ticks has to sound.
TEST_F(DesktopHomeTest, TheMinuteTickRefreshesAndSoundsUnderTheSidebarsFullPages)
{
    using Answer = testsupport::SourceScript::Answer;
    testsupport::SourceScript script;
    const auto a = testsupport::entry(QStringLiteral("a"), 3, QStringLiteral("Παραγγελία"));
    const auto b = testsupport::entry(QStringLiteral("b"), 2, QStringLiteral("Παραγγελία"));
    const auto c = testsupport::entry(QStringLiteral("c"), 1, QStringLiteral("Παραγγελία"));
    script.answers = {Answer{{a}}, Answer{{a, b}}, Answer{{a, b, c}}};
    useScriptedMail(script);
    // The window under the stack of full pages, as the program holds it.
    auto *window = new ui::DesktopHome(state, timing());
    ui::PageStack pages(window);
    // Qt treats the widget as shown, with layout and visibility as usual, without putting a window
    // on the screen.
    pages.setAttribute(Qt::WA_DontShowOnScreen);
    pages.resize(1440, 900);
    pages.show();
    int sounds = 0;
    for (const char *rowName : {"navStatistics", "navPicking"}) {
        QTest::mouseClick(window->findChild<ui::NavRow *>(QString::fromLatin1(rowName)), Qt::LeftButton);
        // Depth 2 is the home window with the full page above it.
        ASSERT_EQ(pages.depth(), 2) << rowName;
        ASSERT_FALSE(window->isVisible());
        m_tick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loading(); }, 5000));
        ++sounds;
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_sound.played == sounds; })) << rowName;
        // Back to the home window, so that the next navigation row can be clicked.
        pages.pop(pages.currentWidget());
    }
    EXPECT_EQ(script.lists, 3);
    EXPECT_EQ(window->visible().size(), 3);
}

// The filter works on the list, not on the selection: the row goes, but the selected entry and its
// page stay. The size check expects the demo inbox to hold exactly one entry that is not an order.
TEST_F(DesktopHomeTest, WithOnlyOrdersASelectedMailLeavesTheListButStaysOpen)
{
    const QList<mail::MailHeader> all = state.allMails();
    const auto news =
        std::find_if(all.cbegin(), all.cend(), [this](const mail::MailHeader &entry) { return !state.isOrder(entry); });
    ASSERT_NE(news, all.cend());
    ui::DesktopHome &window = home();
    window.select(*news);
    // Held as a QPointer so that a page deleted by the settings change would show up as null
    // instead of as a stale address.
    const QPointer<ui::OrderPage> page = window.orderPage();
    app::Settings settings = state.settings();
    settings.onlyOrders = true;
    testsupport::runTask(state.saveSettings(settings));
    settle();
    EXPECT_EQ(window.visible().size(), all.size() - 1);
    EXPECT_EQ(window.selected()->id, news->id);
    EXPECT_EQ(window.orderPage(), page.data());
    EXPECT_EQ(window.mailList()->row(news->id), nullptr);
}

// The drag is a press at x = 7 followed by two moves: one 60 pixels to the left, and one far
// beyond the least width.
TEST_F(DesktopHomeTest, TheSplitterStoresTheDraggedWidthAndShowsItClamped)
{
    ui::DesktopHome &window = home();
    QWidget *splitter = window.findChild<QWidget *>(QStringLiteral("listSplitter"));
    ASSERT_NE(splitter, nullptr);
    const int before = window.listColumn();
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(7, 100));
    // Sent by hand because the move must carry the left button as held. The global position is
    // worked out from where the splitter is now, since it may move with the column.
    QMouseEvent move(QEvent::MouseMove, QPointF(7 - 60, 100), splitter->mapToGlobal(QPointF(7 - 60, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(splitter, &move);
    EXPECT_EQ(window.listColumn(), std::max(before - 60, ui::listWidthMin));
    QMouseEvent far(QEvent::MouseMove, QPointF(-400, 100), splitter->mapToGlobal(QPointF(-400, 100)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(splitter, &far);
    EXPECT_EQ(window.listColumn(), ui::listWidthMin);
    // More room does not bring the old width back, because the drag has replaced it.
    window.resize(2400, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.listColumn(), ui::listWidthMin);  // the stored width stays below the minimum
}

// Follows one scan from the menu to its deletion. The Delete key acts on the selection, which the
// right click in menuTexts() has just set, so the order of the calls matters.
TEST_F(DesktopHomeTest, TheRowMenuAndDeleteOfferTheScanCommandOnlyForScansAndAskFirst)
{
    const QString scan = testsupport::runTask(state.addText(QStringLiteral("ουζο 2")));
    settle();
    ui::DesktopHome &window = home();
    const auto menuTexts = [&](const QString &id) {
        QTest::mouseClick(window.mailList()->row(id), Qt::RightButton);
        QStringList texts;
        // A menu opened earlier may still be a child of the window, so the last one found is taken
        // as the one just opened. It is closed again so that the next click reaches a row.
        const QList<QMenu *> menus = window.findChildren<QMenu *>(QStringLiteral("rowMenu"));
        for (QAction *action : menus.last()->actions())
            texts.append(action->text());
        menus.last()->close();
        return texts;
    };
    const QString mail = state.mails()[0].id;
    EXPECT_EQ(menuTexts(mail), QStringList{QStringLiteral("⟳  Ανανέωση email")});
    EXPECT_EQ(window.selected()->id, mail);
    EXPECT_EQ(menuTexts(scan), QStringList({QStringLiteral("🗑  Διαγραφή σάρωσης"),
                                            QStringLiteral("⟳  Ανανέωση email")}));
    // Looks the dialogs up anew on each call, so it serves both for waiting until one appears and
    // for checking that none is left.
    const auto asked = [&] { return window.findChildren<ui::WindowDialog *>(QStringLiteral("deleteScanDialog")); };
    QTest::keyClick(window.mailList(), Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked().size() == 1; }, 2000));
    asked().front()->answer(ui::dialogYes);
    // Answering only starts the deletion, so the test waits until the state no longer lists the
    // scan before it looks at the window.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::none_of(state.scans().cbegin(), state.scans().cend(),
                                [&](const mail::MailHeader &entry) { return entry.id == scan; });
        },
        5000));
    EXPECT_FALSE(window.selected());
    EXPECT_TRUE(statusText().startsWith(QStringLiteral("Σβήστηκε η σάρωση «")));
    window.select(state.mails()[0]);
    QTest::keyClick(window.mailList(), Qt::Key_Delete);  // a mail: left to the screen
    // That no dialog appears can only be told after giving one the time to do so.
    testsupport::quietWindow();
    EXPECT_TRUE(asked().isEmpty());
}

TEST_F(DesktopHomeTest, TheMessageDialogShowsSelectableTextAndClosesWithOk)
{
    ui::DesktopHome &window = home();
    bool closed = false;
    // The coroutine reaches its captures through this closure object, so it is kept in a named
    // variable that lives until the dialog has closed.
    auto showing = [&]() -> QCoro::Task<> {
        co_await window.info(QStringLiteral("Σάρωση"), QStringLiteral("Ο σαρωτής δεν απάντησε."));
        closed = true;
    };
    // info() does not finish before it is answered. Waiting for it here would block the test, so
    // it runs in the background while the test looks at the dialog and answers.
    platform::runInBackground(showing());
    auto *dialog = window.findChild<ui::WindowDialog *>(QStringLiteral("infoDialog"));
    ASSERT_NE(dialog, nullptr);
    const auto *text = dialog->findChild<QLabel *>(QStringLiteral("infoText"));
    EXPECT_EQ(text->text(), QStringLiteral("Ο σαρωτής δεν απάντησε."));
    EXPECT_EQ(text->width(), 520);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    dialog->answer(ui::dialogYes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 1000));
}

// Three reads give the three faces of an empty list: the plain text, the spinner while the held
// read waits, and the reason after a failure.
TEST_F(DesktopHomeTest, AnEmptyInboxShowsTheSpinnerWhileItIsReadAndThenSaysSoOrWhyNot)
{
    using Answer = testsupport::SourceScript::Answer;
    testsupport::SourceScript script;
    script.answers = {Answer{}, Answer{.held = true}, Answer{{}, QStringLiteral("χωρίς δίκτυο")}};
    useScriptedMail(script);
    ui::DesktopHome &window = home();
    const auto *empty = window.findChild<QLabel *>(QStringLiteral("mailListEmpty"));
    const auto *message = window.findChild<QLabel *>(QStringLiteral("mailListMessage"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("Κανένα email"));

    m_tick();
    settle();
    EXPECT_TRUE(state.loading());
    EXPECT_FALSE(empty->isVisible());  // the spinner instead
    // Lets the held answer go. Up to here the read could not end, so the checks on the spinner do
    // not depend on timing.
    script.heldGo = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loading(); }, 5000));
    settle();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(message->isVisible());

    m_tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loading(); }, 5000));
    settle();
    EXPECT_TRUE(message->isVisible());
    // The label shows the state's own error text, in which the source's words must still be found.
    EXPECT_EQ(message->text(), state.inboxError().value_or(QString()));
    EXPECT_TRUE(message->text().contains(QStringLiteral("χωρίς δίκτυο")));
}

// Leaving an order keeps it only if it was edited. Coming back must give the very same object, not
// an equal one read again from the mail, or the clerk's changes would be gone.
TEST_F(DesktopHomeTest, AnEditedOrderKeepsItsEditsWhileTheClerkLooksAtAnotherMail)
{
    const QList<mail::MailHeader> all = state.allMails();
    ASSERT_GE(all.size(), 2);
    ui::DesktopHome &window = home();
    window.select(all[0]);
    const std::shared_ptr<app::Order> edited = openedPage()->order();
    ASSERT_FALSE(edited->rows.isEmpty());
    // The quantity is set directly, so the totals have to be filled in again and the state told,
    // as an edit on the page would need.
    edited->rows.first().qty = QStringLiteral("7");
    state.fillTotals(edited->rows.first());
    state.touch();
    settle();

    // Another mail: the edited one is marked in the list, the other is not kept.
    window.select(all[1]);
    const std::shared_ptr<app::Order> other = openedPage()->order();
    settle();
    EXPECT_EQ(window.mailList()->row(all[0].id)->data().pill.text, QStringLiteral("με αλλαγές"));
    EXPECT_NE(window.mailList()->row(all[1].id)->data().pill.text, QStringLiteral("με αλλαγές"));

    // Back: the same order, as the clerk left it.
    window.select(all[0]);
    EXPECT_EQ(openedPage()->order(), edited);
    EXPECT_EQ(window.orderPage()->order()->rows.first().qty, QStringLiteral("7"));
    EXPECT_EQ(state.currentOrder(), edited);
    // Looked at but not changed, the second order is not among the kept ones.
    EXPECT_EQ(state.keptOrders().find(all[1].id), nullptr);
    EXPECT_NE(other, edited);
}

// An edit made during an export is not part of what was exported, so finishing the export must not
// mark the order as having no changes.
TEST_F(DesktopHomeTest, AnEditMadeWhileTheOrderLeavesIsStillPendingOnceItHasLeft)
{
    const std::shared_ptr<app::Order> order = testsupport::runTask(state.open(state.allMails()[0]));
    ASSERT_FALSE(order->rows.isEmpty());
    state.keptOrders().keep(order);
    ui::AppDispatchState dispatchState(state, {});
    // The task runs up to its first suspension as soon as send() is called, so the edit on the
    // next line falls into the middle of the export.
    QCoro::Task<app::SendOutcome> exporting = dispatchState.send(order, app::SendWay::exportFile);
    order->rows.first().qty = QStringLiteral("7");
    testsupport::runTask(std::move(exporting));
    EXPECT_TRUE(state.keptOrders().edited(order->header.id));
}

// The failure happens once, before the loop over the languages. The list must therefore put the
// error into words when it shows it, not when the read failed.
TEST_F(DesktopHomeTest, AMailOutageIsToldInTheLanguageShown)
{
    // A server that is not there, as in an outage.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    // Listening makes the system pick a free port. It has to be read before close(), after which
    // the server reports none and connections to the port are refused.
    const quint16 port = gone.serverPort();
    gone.close();
    app::Settings settings = state.settings();
    settings.demo = false;
    settings.mailKind = QStringLiteral("imap");
    settings.imapHost = QStringLiteral("127.0.0.1");
    settings.imapPort = port;
    settings.imapUser = QStringLiteral("orders@example.gr");
    testsupport::runTask(state.setImapPassword(QStringLiteral("secret")));
    testsupport::runTask(state.saveSettings(settings, true));
    ASSERT_TRUE(state.inboxError());
    for (const char16_t *language : {u"el", u"en"}) {
        testsupport::inLanguage(language);
        home();
        settle();
        const QString told = home().findChild<QLabel *>(QStringLiteral("mailListMessage"))->text();
        EXPECT_FALSE(told.isEmpty());
        // One letter from the Greek block is enough to call the text Greek, and the English one
        // may not contain any.
        const bool greek = told.contains(QRegularExpression(QStringLiteral("[\\x{0370}-\\x{03FF}]")));
        // The string view makes this compare the letters; two plain pointers would be compared by
        // address.
        EXPECT_EQ(greek, language == std::u16string_view(u"el")) << told.toStdString();
    }
}

// Checked at three window sizes, because a smaller window leaves less room between the message and
// the buttons at the order's foot.
TEST_F(DesktopHomeTest, SnackMessagesStandClearOfTheOrdersActions)
{
    ui::DesktopHome &window = home();
    window.select(state.allMails()[0]);
    ui::OrderPage *page = openedPage();
    settle();
    for (const QSize size : {QSize(1440, 900), QSize(1366, 768), QSize(1100, 700)}) {
        window.resize(size);
        settle();
        ui::showSnack(page, QStringLiteral("Η γραμμή δεν θα ξαναβγεί κόκκινη."),
                      ui::SnackAction{QStringLiteral("Αναίρεση"), {}});
        const auto *snack = window.findChild<QWidget *>(QStringLiteral("snackMessage"));
        ASSERT_NE(snack, nullptr);
        // Both rectangles are mapped to the window's coordinates, as the message and the buttons
        // have different parents and could not be compared otherwise.
        const QRect shown(snack->mapTo(&window, QPoint(0, 0)), snack->size());
        for (const char *name : {"exportButton", "pylonButton"}) {
            const auto *button = page->findChild<QWidget *>(QLatin1String(name));
            const QRect action(button->mapTo(&window, QPoint(0, 0)), button->size());
            EXPECT_FALSE(shown.intersects(action)) << name << " at " << size.width();
        }
        EXPECT_GE(shown.top(), 0);
    }
}

namespace {

// A keyring that answers the first question and then waits, as a locked one
// waits for its password; the test lets it answer.
class LockedKeyring final : public platform::SecretStore {
public:
    // Copies of a Reply share one answer: the test resolves its own copy, and the read waiting on
    // this one goes on.
    explicit LockedKeyring(ui::Reply<bool> unlocked) : m_unlocked(std::move(unlocked)) {}

    QCoro::Task<platform::SecretRead> read(QString) override
    {
        // The counter is raised after the comparison, so the first read sees 0 and answers at
        // once, while later ones wait until the reply is resolved.
        if (m_answered++ > 0) {
            // The copy lives in the coroutine's own frame, so the wait does not reach back into
            // the member.
            const ui::Reply<bool> unlocked = m_unlocked;
            co_await unlocked;
        }
        co_return platform::SecretRead{};
    }
    QCoro::Task<bool> write(QString, QString) override { co_return true; }
    QCoro::Task<bool> remove(QString) override { co_return true; }

private:
    ui::Reply<bool> m_unlocked;
    int m_answered = 0;
};

// Has its own state with its own keyring, so it builds on the state fixture and not on the one
// that opens the demo window.
class LockedKeyringTest : public testsupport::StateScreenTest {};

}  // namespace

// A start-up held at the keyring cannot know yet whether a catalog will come, so the pane must not
// ask for one. It may do so once the loading has ended without one.
TEST_F(LockedKeyringTest, WhileTheStartUpWaitsForTheKeyringNoSetUpIsAskedFor)
{
    seed({{"demo", false}, {"mailKind", "none"}});
    ui::Reply<bool> unlocked;
    app::AppState waiting(app::StateServices{.secretStore = std::make_unique<LockedKeyring>(unlocked)});
    // In the background, because init() stops at the keyring's second read and waiting for it here
    // would never end.
    platform::runInBackground(waiting.init());
    // Demo mode going off shows that the seeded settings have been read; still loading after that
    // means the start-up is held at the keyring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waiting.demoMode(); }));
    ASSERT_TRUE(waiting.loading());
    ui::DesktopHome window(waiting);
    window.resize(1440, 900);
    const auto shownText = [&window] { return window.findChild<QLabel *>(QStringLiteral("emptyPaneText"))->text(); };
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("Διαλέξτε ένα email"))) << shownText().toStdString();
    // The window is never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the button would appear along with the window.
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("emptyPaneSettings"))->isVisibleTo(&window));

    // Ended without a catalog, the program asks for one.
    unlocked.resolve(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waiting.loading(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownText().startsWith(QStringLiteral("Ξεκινήστε")); }))
        << shownText().toStdString();
}

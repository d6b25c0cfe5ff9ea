// The desktop order page over a real demo order: its keys, its row commands'
// messages and what the clerk sees in both themes and languages.
#include "engine/catalog.h"
#include "mail/mime_message.h"
#include "ui/common/pill.h"
#include "ui/common/snack_host.h"
#include "ui/common/theme.h"
#include "ui/order/customer_field_p.h"
#include "ui/order/desk_order_view.h"
#include "ui/order/desk_row_commands.h"
#include "ui/order/desk_table_rules.h"
#include "ui/order/mail_pane_rules.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_page.h"

#include "tests/support/cut_texts.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/order/hand_off_entry.h"
#include "tests/ui/screen_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

namespace {

// The order pane of the main window at its first size (1440 × 900 less the
// folded sidebar, the mail list at its least width and the bands above and below).
constexpr QSize orderPane{1032, 708};

// The tests reach everything through the page's child widgets, by type or object name, and most
// look these up without a null check. A renamed widget therefore shows up as a crash or a failed
// assertion here, not as a compile error.
class DeskOrderTest : public testsupport::StartedScreenTest {
protected:
    // That mail opened on a desktop page, or the order given shown on one.
    std::unique_ptr<ui::OrderPage> openPage(std::shared_ptr<app::Order> order = nullptr)
    {
        // An order that is given also supplies the header, so the mail and the rows belong
        // together. Without one the page opens the mail itself. The status callback captures the
        // fixture, which outlives a page held in a test body.
        auto page = std::make_unique<ui::OrderPage>(
            state, order ? order->header : longestMail(),
            ui::OrderPage::Host{
                .order = order, .onClose = [] {}, .onStatus = [this](QString text) { m_status = std::move(text); }});
        // The order arrives through the event loop, so it is awaited for up to ten seconds. ASSERT
        // cannot be used in a function that returns a value, so a page without its order is still
        // returned and the caller has to check for it.
        EXPECT_TRUE(QTest::qWaitFor([&page] { return page->order() != nullptr; }, 10000));
        return page;
    }

    // Selects the row at the position with the keys.
    static void select(ui::DeskOrderView &desk, int position)
    {
        // Down with nothing selected goes to row 0, so a position needs one press more than its
        // number: position 2 takes three presses. This holds only while no row is selected; from a
        // selected row the presses would go further down.
        for (int i = 0; i <= position; ++i)
            QTest::keyClick(desk.table(), Qt::Key_Down);
    }

    // The index is that of the line in the order's read.lines, since the list holds one item for
    // each line. The status comes back as an int, so callers compare it with a cast
    // ui::LineStatus.
    static int lineStatus(const ui::OrderPage &page, int line)
    {
        return page.findChild<QListWidget *>(QStringLiteral("mailLines"))->item(line)->data(Qt::UserRole).toInt();
    }

    // The last status text the page sent; a newer one replaces it.
    QString m_status;
};

}  // namespace

TEST_F(DeskOrderTest, KeysMoveTheSelectionAndCommandsWithoutOneSaySo)
{
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    // Rows 0 and 1 are both read below, and the deletion starts from the second.
    ASSERT_GE(page->order()->rows.size(), 2);
    auto *desk = page->findChild<ui::DeskOrderView *>();
    ASSERT_NE(desk, nullptr);
    EXPECT_FALSE(desk->selected());

    // With no row selected the command answers with a status message. It is read straight after
    // the call, so it has to come synchronously.
    desk->confirm();
    EXPECT_EQ(m_status, QStringLiteral("Διαλέξτε πρώτα μια γραμμή του πίνακα."));

    QTableView *table = desk->table();
    // Up and Down differ when nothing is selected: Up leaves it so, while Down starts at the first
    // row.
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_FALSE(desk->selected());
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(desk->selected(), page->order()->rows[0].id);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(desk->selected(), page->order()->rows[1].id);

    // Delete keeps deleting at the selection's new place.
    const qsizetype count = page->order()->rows.size();
    // Row 1 is selected here. Deleting it moves row 2 into its place, so that row's id is
    // expected; with just two rows nothing follows and the selection falls back to row 0. The id
    // is taken before the deletion, because the indices shift afterwards.
    const quint64 next = count > 2 ? page->order()->rows[2].id : page->order()->rows[0].id;
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(page->order()->rows.size(), count - 1);
    EXPECT_EQ(desk->selected(), next);
    // Each press needs a selected row, so the loop ends only if the selection moves to a neighbour
    // after every deletion until the list is empty.
    while (!page->order()->rows.isEmpty())
        QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_FALSE(desk->selected());
    // The page was not shown in this test, so isVisible would be false for any child. isVisibleTo
    // asks whether the label would appear if the page did.
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("noRows"))->isVisibleTo(page.get()));
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("exportButton"))->isEnabled());
}

TEST_F(DeskOrderTest, EveryDialogOfTheTableGivesTheFocusBackToItsSelectedRow)
{
    // An order that looks like one passed on a moment ago, so that the export
    // also asks about a duplicate.
    const std::shared_ptr<app::Order> opened = testsupport::runTask(state.open(longestMail()));
    const QList<app::OrderStat> records = testsupport::runTask(state.loadStats());
    // The search runs from the end of the list and takes the first record younger than 24 hours
    // with at least two items. Two are needed because the order is cut to the record's length and
    // the keys below move between rows 0 and 1.
    const auto recent = std::find_if(records.crbegin(), records.crend(), [this](const app::OrderStat &record) {
        return record.time > state.clock().now().addSecs(-24 * 3600) && record.items.size() >= 2;
    });
    ASSERT_NE(recent, records.crend());
    // The changes go to a copy, so the order as opened stays as it was.
    auto order = std::make_shared<app::Order>(*opened);
    order->customer = engine::Customer{recent->customerCode, recent->customer};
    // mid gives at most as many rows as the record has items, so the loop's index stays inside
    // both lists: ten rows and a record of three items leave three rows. Customer and codes then
    // agree with the record.
    order->rows = order->rows.mid(0, recent->items.size());
    for (qsizetype i = 0; i < order->rows.size(); ++i)
        order->rows[i].code = recent->items[i].code;
    ASSERT_GE(order->rows.size(), 2);
    order->rows.back().score = engine::sureScore - 10;  // a row to check, so the export asks first

    std::unique_ptr<ui::OrderPage> page = openPage(order);
    page->resize(1180, 760);
    page->show();
    // Keyboard focus exists only in an active window. Without this the focus checks below would
    // have nothing to look at.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto *desk = page->findChild<ui::DeskOrderView *>();
    QTableView *table = desk->table();
    table->setFocus();
    select(*desk, 0);

    // The key goes to whatever has the focus at that moment, not to a fixed widget. A press after
    // a dialog has closed thus also tests where the focus went.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // A button is found by its "greek" property or by its object name. It gets the focus and is
    // pressed with Space, so the focus has really left the table before the dialog opens.
    const auto pressOn = [&page, &press](const QString &greek) {
        for (QPushButton *button : page->findChildren<QPushButton *>())
            if (button->property("greek").toString() == greek || button->objectName() == greek)
                button->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
    };
    // A dialog that is closed but not yet deleted is still a child of the page, so hidden ones are
    // passed over. The null is cast because both returns of the lambda must have the same type.
    const auto shownDialog = [&page] {
        for (ui::WindowDialog *dialog : page->findChildren<ui::WindowDialog *>())
            if (dialog->isVisible())
                return dialog;
        return static_cast<ui::WindowDialog *>(nullptr);
    };
    struct Case {
        const char *how;
        std::function<void()> open;
        std::vector<const char *>
            dialogs;  // answered in turn: the last one by Escape, the others by their filled button
    };
    // The cases run one after another on the same page, so each must leave row 0 selected and no
    // command running for the next.
    const Case cases[] = {
        {"the quantity from its button", [&] { pressOn(QStringLiteral("Ποσότητα")); }, {"askDialog"}},
        {"the item picker from Enter", [&] { press(Qt::Key_Return); }, {"deskItemDialog"}},
        {"the item picker from its button", [&] { pressOn(QStringLiteral("Αλλαγή είδους")); }, {"deskItemDialog"}},
        {"the pieces per box from the order number's field",
         [&] {
             // The focus is put outside the table before the command is called, so going back to
             // the widget that had it last would not be enough: the table is expected here too.
             page->findChild<QLineEdit *>(QStringLiteral("orderNoField"))->setFocus();
             desk->setPerBox();
         },
         {"askDialog"}},
        {"the check before an export", [&] { pressOn(QStringLiteral("exportButton")); }, {"checkDialog"}},
        {"the duplicate after it",
         [&] { pressOn(QStringLiteral("exportButton")); },
         {"checkDialog", "duplicateDialog"}},
    };
    for (const Case &c : cases) {
        c.open();
        for (size_t i = 0; i < c.dialogs.size(); ++i) {
            ui::WindowDialog *dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog()) != nullptr; })) << c.how;
            ASSERT_EQ(dialog->objectName(), QLatin1String(c.dialogs[i])) << c.how;
            // Escape is sent to the focused widget, so it would miss the dialog if the focus had
            // stayed on the page.
            ASSERT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == dialog);
            // With two dialogs, the first pass clicks the filled button and the second presses
            // Escape. The answered dialog has to be hidden when the click returns, or the next
            // wait could find it again and fail on its name.
            if (i + 1 < c.dialogs.size()) {
                for (QPushButton *button : dialog->findChildren<QPushButton *>())
                    if (button->property("filled").toBool())
                        button->click();
            } else {
                press(Qt::Key_Escape);
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownDialog(); })) << c.how;
        // The command that asked has ended, so that the next may start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->busy(); })) << c.how;
        // The focus may come back after the dialog has gone and the command has ended, so it is
        // awaited rather than read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == table; })) << c.how;
        EXPECT_EQ(table->currentIndex().row(), 0) << c.how;
        // The keys work at once.
        press(Qt::Key_Down);
        EXPECT_EQ(desk->selected(), order->rows[1].id) << c.how;
        press(Qt::Key_Up);
        EXPECT_EQ(desk->selected(), order->rows[0].id) << c.how;
    }

    // The old page goes before the next is opened. Assigning alone would build the new page first
    // and have both alive for a while.
    page.reset();

    // A red line of the mail, "not an item" from its dialog.
    page = openPage();
    page->resize(1180, 760);
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    desk = page->findChild<ui::DeskOrderView *>();
    table = desk->table();
    const auto made = std::find_if(page->order()->rows.begin(), page->order()->rows.end(),
                                   [](const engine::Row &row) { return row.src.contains(QStringLiteral("πασιον")); });
    ASSERT_NE(made, page->order()->rows.end());
    table->setFocus();
    // The position is worked out while the iterator is still valid; the deletion in the next step
    // changes the list it points into.
    select(*desk, int(made - page->order()->rows.begin()));
    press(Qt::Key_Delete);
    // The deletion has moved the selection on, or cleared it. Whatever it is now must still hold
    // after the dialog.
    const std::optional<quint64> selected = desk->selected();
    auto *list = page->findChild<QListWidget *>(QStringLiteral("mailLines"));
    // The row is gone but its line stays in the mail, so the line is found by its exact text.
    const int line = int(page->order()->read.lines.indexOf(QStringLiteral("2 πασιον")));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
    ui::WindowDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog()) != nullptr; }));
    ASSERT_EQ(dialog->objectName(), QStringLiteral("missDialog"));
    // Two Tabs lead from the dialog's first focus to the button, so this also pins the dialog's
    // tab order. The name is checked before Space is pressed, so that no other button is
    // triggered.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("missNotItem"));
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::shownSnack(page.get()).isEmpty(); }));
    // The focus is read without a wait: it must be back in the table by the time the message is
    // shown.
    EXPECT_EQ(QApplication::focusWidget(), table);
    EXPECT_EQ(desk->selected(), selected);
}

// The table's dialogs over the program's first window and the smallest one its
// desktop layout takes without scrolling (a list of 300 and an order of 640
// beside the folded sidebar), for a row of a long name: no text cut and the
// item picker inside the window, in either language.
TEST_F(DeskOrderTest, TheTablesDialogsFitTheirTextsInTheFirstAndTheSmallestWindow)
{
    const std::shared_ptr<app::Order> opened = testsupport::runTask(state.open(longestMail()));
    auto order = std::make_shared<app::Order>(*opened);
    // The per-box dialog is opened on this row too, so it has to be one that takesPerBox accepts.
    const auto known = std::find_if(order->rows.cbegin(), order->rows.cend(), [this](const engine::Row &row) {
        return ui::takesPerBox(row, state.catalog().get());
    });
    ASSERT_NE(known, order->rows.cend());
    // The row is copied before the list is replaced, since the iterator points into the old list.
    engine::Row row = *known;
    row.name = QStringLiteral("ΜΠΥΡΑ ΜΑΥΡΗ ΦΙΑΛΗ 330ML ΣΥΣΚΕΥΑΣΙΑ ΔΩΡΟΥ ΜΕ ΠΟΤΗΡΙ ΚΑΙ ΑΝΟΙΧΤΗΡΙ ΣΕ ΚΟΥΤΙ");
    order->rows = {row};
    const std::pair<const char *, std::function<void(ui::DeskOrderView &)>> dialogs[] = {
        {"quantity", [](ui::DeskOrderView &desk) { desk.changeQuantity(); }},
        {"per_box", [](ui::DeskOrderView &desk) { desk.setPerBox(); }},
        {"item_picker", [](ui::DeskOrderView &desk) { desk.changeItem(); }},
    };
    // Each pass opens three dialogs at two sizes, six pictures told apart by dialog, size and
    // suffix in their names. A failed ASSERT inside leaves only this call of the lambda, not the
    // test itself.
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        for (const QSize size : {QSize(1440, 900), QSize(1016, 640)}) {
            // Every page shares the one order. The dialogs are closed without an answer, so the
            // long-named row is unchanged for the next page.
            const std::unique_ptr<ui::OrderPage> page = openPage(order);
            page->resize(size);
            page->show();
            auto *desk = page->findChild<ui::DeskOrderView *>();
            select(*desk, 0);
            for (const auto &[name, open] : dialogs) {
                open(*desk);
                // QPointer becomes null when the dialog is deleted, and the wait at the end of the
                // loop relies on that. The dialog must really be gone, because the next search
                // takes any WindowDialog under the page and could find the old one.
                QPointer<ui::WindowDialog> dialog;
                ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = page->findChild<ui::WindowDialog *>()); }));
                // The picker's list is filled by a search in the background.
                if (auto *found = dialog->findChild<QTableWidget *>()) {
                    EXPECT_TRUE(QTest::qWaitFor([found] { return found->rowCount() > 0; }));
                }
                // One more turn lets the layout settle after the list was filled, before texts are
                // measured and the picture is taken.
                testsupport::turnEventLoop();
                const QString shot = QStringLiteral("desk_dialog_%1_%2x%3_%4")
                                         .arg(QString::fromLatin1(name))
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(suffix);
                testsupport::expectShownWhole(*page, *dialog, shot);
                dialog->answer(std::nullopt);
                ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog; }));
            }
        }
    });
}

TEST_F(DeskOrderTest, AnAnswerForARowThatAReanalysisReplacedLandsNowhere)
{
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    // Qt treats the page as shown, but no window appears on the screen.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    auto *desk = page->findChild<ui::DeskOrderView *>();
    QTest::keyClick(desk->table(), Qt::Key_Down);
    // A copy and not a reference, so that the quantity can be compared after the order has
    // changed.
    const engine::Row before = page->order()->rows[0];
    // The lambda returns a value and so can only EXPECT; its callers assert that the dialog is
    // there before they use it.
    const auto asked = [&page] {
        QPointer<ui::WindowDialog> dialog;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = page->findChild<ui::WindowDialog *>(QStringLiteral("askDialog"))) != nullptr; }));
        return dialog;
    };
    desk->changeQuantity();
    QPointer<ui::WindowDialog> dialog = asked();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("askField"))->setText(QStringLiteral("7.5"));
    // The re-analysis gives the rows new identities while the dialog is open.
    for (engine::Row &row : page->order()->rows)
        row.id += 1000;
    ASSERT_TRUE(testsupport::answered(dialog, [&dialog] { dialog->answer(ui::dialogYes); }));
    // The dialog was opened for the row's former id. With every id raised by 1000, say from 3 to
    // 1003, no row answers to it, so the 7.5 is dropped even though a row still stands at the same
    // position.
    EXPECT_EQ(page->order()->rows[0].qty, before.qty);
    testsupport::settle(state);
    // The selection is held by id and not by position, so it goes as well once the page has caught
    // up with the new rows.
    EXPECT_FALSE(desk->selected());

    // On a row still there, the answer lands on it.
    QTest::keyClick(desk->table(), Qt::Key_Down);
    // Given a unit, the command sets it together with the quantity; both are checked below.
    desk->changeQuantity(engine::unitBoxes);
    dialog = asked();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("askField"))->setText(QStringLiteral("7.5"));
    dialog->answer(ui::dialogYes);
    // The field takes 7.5 with a point and the row stores it as 7,5 with a comma, so the
    // comparison is with the stored form.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->order()->rows[0].qty == QStringLiteral("7,5"); }));
    EXPECT_EQ(page->order()->rows[0].unit, engine::unitBoxes);
}

TEST_F(DeskOrderTest, AnInactiveItemShowsItsBadgeWhoseLinkTakesTheActiveAlternative)
{
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    auto *desk = page->findChild<ui::DeskOrderView *>();
    const std::shared_ptr<const engine::Catalog> catalog = state.catalog();
    const engine::Item *inactive = nullptr;
    // The loop has no break, so the last matching item is used. An inactive item without an active
    // alternative would not do, as the badge's link is clicked below. The pointer stays valid
    // because the catalog is held by the shared pointer above.
    for (const engine::Item &item : catalog->items()) {
        if (!item.active() && catalog->activeAlternative(item.code()))
            inactive = &item;
    }
    ASSERT_NE(inactive, nullptr);
    // The row is edited directly in the order, not through a command of the page. settle comes
    // before any cell is read, so that the table shows the new item.
    engine::Row &row = page->order()->rows[1];
    row.code = inactive->code();
    row.name = inactive->name();
    testsupport::settle(state);

    // Row 1 of the name column. Its badge and link are a widget set on the cell; row 0, whose item
    // was not changed, must have none.
    const QModelIndex name = desk->table()->model()->index(1, 1);
    QWidget *cell = desk->table()->indexWidget(name);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->findChild<ui::Pill *>()->text(), QStringLiteral("ανενεργό"));
    EXPECT_EQ(desk->table()->indexWidget(desk->table()->model()->index(0, 1)), nullptr);
    // The name column is wide enough for the name and its badge.
    EXPECT_GE(desk->table()->columnWidth(1), cell->sizeHint().width());
    EXPECT_FALSE(testsupport::saveScreenshot(*page, QStringLiteral("desk_order_inactive"), {1180, 760}).isEmpty());

    // A click on the badge's pill is the table's: it selects the row.
    QTest::mouseClick(cell->findChild<ui::Pill *>(), Qt::LeftButton);
    EXPECT_EQ(desk->selected(), page->order()->rows[1].id);

    const engine::Item *alternative = catalog->activeAlternative(inactive->code());
    // The click changes the row that the link itself sits in. The row's item is then active and
    // the cell's widget is removed, so the cell pointer must not be used after this.
    cell->findChild<QPushButton *>(QStringLiteral("alternativeLink"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->order()->rows[1].code == alternative->code(); }));
    EXPECT_EQ(page->order()->rows[1].how, engine::how::correction);
    EXPECT_EQ(desk->table()->indexWidget(name), nullptr);
}

TEST_F(DeskOrderTest, TheSecondPressOfMoreClosesItsMenu)
{
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    page->resize(1180, 760);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto *more = page->findChild<QPushButton *>(QStringLiteral("moreButton"));
    QPointer<QMenu> menu;
    // The menu is looked up afresh each time, because a new one may be made at each opening. A
    // hidden one does not count as shown.
    const auto shownMenu = [&] {
        return QTest::qWaitFor([&] {
            menu = page->findChild<QMenu *>(QStringLiteral("moreMenu"));
            return menu && menu->isVisible();
        });
    };
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(shownMenu());

    // The press reaches the open menu first, as the window system gives it.
    // Desktop systems then hand it on to the widget under it, which would
    // open the menu again; the offscreen one does not, so the test sees that
    // the press is kept from the button.
    QWindow *window = page->windowHandle();
    // The page is its own window, so its coordinates are also the window's and the point can be
    // used for the presses below.
    const QPoint onMore = more->mapTo(page.get(), more->rect().center());
    // The press is sent to the window and not to the button. Sent to the widget it would reach the
    // button directly and pass the open menu by, which is the very step under test.
    QTest::mousePress(window, Qt::LeftButton, {}, onMore);
    // The menu may be deleted once it closes. The QPointer is checked first, so that its
    // attributes are read from a living object.
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->isVisible());
    // This attribute tells Qt not to pass the press that closed a popup on to the widget beneath.
    // It has to be set for a press on the button and unset for one elsewhere, where the press
    // should still do its work.
    EXPECT_TRUE(menu->testAttribute(Qt::WA_NoMouseReplay));
    testsupport::turnEventLoop();
    QTest::mouseRelease(window, Qt::LeftButton, {}, onMore);
    testsupport::turnEventLoop();
    const QMenu *again = page->findChild<QMenu *>(QStringLiteral("moreMenu"));
    EXPECT_TRUE(!again || !again->isVisible());

    // A press elsewhere closes it as any menu and is handed on.
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(shownMenu());
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(menu->testAttribute(Qt::WA_NoMouseReplay));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(DeskOrderTest, ALineMarkedAsNoItemCanBeUndoneForFiveSeconds)
{
    std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    page->resize(1180, 760);
    page->show();
    auto *desk = page->findChild<ui::DeskOrderView *>();
    // The clerk deletes the row read from "2 πασιον": its line turns red.
    const QStringList lines = page->order()->read.lines;
    const int line = int(lines.indexOf(QStringLiteral("2 πασιον")));
    ASSERT_GE(line, 0);
    const auto made = std::find_if(page->order()->rows.begin(), page->order()->rows.end(),
                                   [](const engine::Row &row) { return row.src.contains(QStringLiteral("πασιον")); });
    ASSERT_NE(made, page->order()->rows.end());
    // The position is taken before removeRow changes the list; the iterator is not used after
    // that.
    select(*desk, int(made - page->order()->rows.begin()));
    desk->removeRow();
    EXPECT_EQ(lineStatus(*page, line), int(ui::LineStatus::miss));
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("missedBanner"))->isVisibleTo(page.get()));
    EXPECT_FALSE(testsupport::saveScreenshot(*page, QStringLiteral("desk_order_missed"), orderPane).isEmpty());

    // The red line's dialog marks it as no item, which a message may undo.
    const auto markAsNoItem = [line](ui::OrderPage &on) {
        auto *list = on.findChild<QListWidget *>(QStringLiteral("mailLines"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
        ui::WindowDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = on.findChild<ui::WindowDialog *>(QStringLiteral("missDialog"))) != nullptr; }));
        dialog->findChild<QPushButton *>(QStringLiteral("missNotItem"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&on] { return !ui::shownSnack(&on).isEmpty(); }));
    };
    markAsNoItem(*page);
    EXPECT_EQ(lineStatus(*page, line), int(ui::LineStatus::none));
    EXPECT_EQ(ui::shownSnack(page.get()), QStringLiteral("Η γραμμή δεν θα ξαναβγεί κόκκινη."));

    QPushButton *undo = nullptr;
    // The message's button is recognised by its "snackAction" property among all the buttons of
    // the page.
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->property("snackAction").toBool())
            undo = button;
    }
    ASSERT_NE(undo, nullptr);
    undo->click();
    // The mark is stored before the line is shown again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineStatus(*page, line) == int(ui::LineStatus::miss); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui::shownSnack(page.get()).isEmpty(); }));

    // Left alone, the message stays its five seconds, a second longer than a
    // usual one. On this window the messages go ten times as fast: the usual
    // four seconds last 400 ms, its five 500. The clock starts before the
    // message can, so however slow the machine it never reads less.
    constexpr std::chrono::milliseconds usual(400);
    // Holding the order here keeps it alive while the page is destroyed. The next page takes over
    // the same order, with the row still deleted, so its line is red again without repeating the
    // deletion.
    const std::shared_ptr<app::Order> order = page->order();
    page.reset();
    page = openPage(order);
    // The page is the parent and so owns the host; nothing else needs to keep the pointer. It has
    // to be in place before the first message on this page.
    new ui::SnackHost(page.get(), usual);
    page->resize(1180, 760);
    page->show();
    ASSERT_EQ(lineStatus(*page, line), int(ui::LineStatus::miss));
    QElapsedTimer shown;
    shown.start();
    markAsNoItem(*page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui::shownSnack(page.get()).isEmpty(); }));
    // The same ratio gives the shortened time: in milliseconds, 5000 * 400 / 4000 = 500.
    // Multiplying first matters with whole numbers, as 5000 / 4000 would be cut to 1 and give 400.
    // Only a lower bound is checked, since a slow machine may stretch the time.
    EXPECT_GE(shown.elapsed(), (ui::notItemUndoShown * usual.count() / ui::snackShown.count()).count());
}

TEST_F(DeskOrderTest, AConfirmedRowTurnsItsLineGreen)
{
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    auto *desk = page->findChild<ui::DeskOrderView *>();
    const int line = int(page->order()->read.lines.indexOf(QStringLiteral("2 πασιον")));
    const auto made = std::find_if(page->order()->rows.begin(), page->order()->rows.end(),
                                   [](const engine::Row &row) { return row.src.contains(QStringLiteral("πασιον")); });
    ASSERT_NE(made, page->order()->rows.end());
    // The row must start below the sure score; otherwise its line would be green before it is
    // confirmed and the test would show nothing.
    ASSERT_LT(made->score, engine::sureScore);
    EXPECT_EQ(lineStatus(*page, line), int(ui::LineStatus::check));
    select(*desk, int(made - page->order()->rows.begin()));
    // What is stored is read before the confirmation, so that the wait at the end can tell when it
    // has changed.
    const platform::Json learnedBefore = state.storage().readJson(QStringLiteral("learned"));
    desk->confirm();
    // The colour changes within the call, whereas the learning is stored later and has to be
    // awaited.
    EXPECT_EQ(lineStatus(*page, line), int(ui::LineStatus::ok));
    // The learning that the confirmation started is stored before the state goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.storage().readJson(QStringLiteral("learned")) != learnedBefore; }));
}

TEST_F(DeskOrderTest, ProductsTypedForAHandOffJoinTheMailPaneColouredAndClickable)
{
    const mail::MailHeader entry = testsupport::handOffEntry(state);
    ui::OrderPage::Host desktop;
    desktop.onClose = [] {};
    ui::OrderPage page(state, entry, std::move(desktop));
    page.resize(orderPane);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.order() != nullptr; }, 10000));
    testsupport::turnEventLoop();  // the order's layout is built
    // A reference to the page's own order, so the typed products appear in it without fetching it
    // again.
    const app::Order &order = *page.order();
    auto *list = page.findChild<QListWidget *>(QStringLiteral("mailLines"));
    ASSERT_NE(list, nullptr);
    // The typed lines are added after the existing ones, so they are found from this index on.
    const int before = list->count();
    ASSERT_EQ(before, order.read.lines.size());

    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("moreButton")), Qt::LeftButton);
    auto *menu = page.findChild<QMenu *>(QStringLiteral("moreMenu"));
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    // The action is found by its Greek text, so the display language must still be Greek at this
    // point.
    const auto write = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
        return action->text() == QStringLiteral("Γράψε τα προϊόντα");
    });
    ASSERT_NE(write, actions.cend());
    (*write)->trigger();
    // One line for each outcome, in the order of the expected statuses below: read with certainty,
    // read but to be checked, and not matched to an item.
    testsupport::typeProducts(state, page, order, QStringLiteral("2 κιβ σιρόπι βανίλια\n2 πασιον\n3 κιβ ζζζζ ξξξξ"));

    // Every line of the message, the typed ones too, in its colour.
    ASSERT_EQ(list->count(), order.read.lines.size());
    ASSERT_EQ(list->count(), before + 3);
    const QList<ui::LineStatus> expected{ui::LineStatus::ok, ui::LineStatus::check, ui::LineStatus::miss};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->item(before + i)->text(), order.read.lines[before + i]);
        EXPECT_EQ(lineStatus(page, before + i), int(expected[i])) << list->item(before + i)->text().toStdString();
    }
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        EXPECT_FALSE(
            testsupport::saveScreenshot(page, QStringLiteral("desk_order_handoff_") + suffix, orderPane).isEmpty());
    });

    // The pane's time since the message, just come, speaks the display language.
    // The entry's time is cut to the minute: a clock half a minute past it keeps
    // the message just come however long the test has taken.
    const testsupport::FixedClock justCome(entry.date.addSecs(30), QTimeZone::systemTimeZone());
    state.services().clock = &justCome;
    // Locals are destroyed in reverse order: first this guard puts the system clock back, then the
    // fixed clock goes, then the page. The services thus never point at a clock that is gone while
    // the page still lives.
    const auto systemClockAgain = qScopeGuard([this] { state.services().clock = &platform::systemClock(); });
    auto *detail = page.findChild<QLabel *>(QStringLiteral("mailDetail"));
    ASSERT_NE(detail, nullptr);
    // The label has other details before the time, so only its end is compared. Greek comes last
    // and is the language the test ends in.
    for (const auto &[language, now] : {std::pair{u"en", QStringLiteral("now")}, {u"el", QStringLiteral("τώρα")}}) {
        testsupport::inLanguage(language);
        state.notify();
        EXPECT_TRUE(QTest::qWaitFor([detail, now] { return detail->text().endsWith(now); }))
            << detail->text().toStdString();
    }

    // A typed line leads to its row.
    auto *desk = page.findChild<ui::DeskOrderView *>();
    // This is the second typed line, "2 πασιον". The rectangle is in viewport coordinates, so the
    // click goes to the viewport and not to the list.
    const QRect second = list->visualItemRect(list->item(before + 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    const auto made = std::find_if(order.rows.cbegin(), order.rows.cend(),
                                   [](const engine::Row &row) { return row.src.contains(QStringLiteral("πασιον")); });
    ASSERT_NE(made, order.rows.cend());
    EXPECT_EQ(desk->selected(), made->id);
}

// What the reading of a message tells the clerk speaks the display language,
// a failure it tells of too; the file and character set names stay as sent.
TEST_F(DeskOrderTest, TheNotesOfTheReadMessageFollowTheDisplayLanguage)
{
    // Each of the three parts brings about one note: a text in an unknown character set, a PDF
    // whose content is plain text, and an attachment of a kind that is not read. Each header block
    // ends with an empty line, and the last boundary closes with two more dashes.
    const QByteArray message = "From: Kava <orders@kava.gr>\r\nSubject: Order\r\nMIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                               "--b\r\nContent-Type: text/plain; charset=x-greek-old\r\n\r\n2 κιβ νερό\r\n"
                               "--b\r\nContent-Type: application/pdf\r\n"
                               "Content-Disposition: attachment; filename=order.pdf\r\n\r\njust text\r\n"
                               "--b\r\nContent-Type: application/msword\r\n"
                               "Content-Disposition: attachment; filename=letter.docx\r\n\r\nPK\r\n--b--\r\n";
    testsupport::SourceScript script;
    const mail::MailHeader entry = testsupport::entry(QStringLiteral("n1"), 1, QStringLiteral("Order"));
    script.answers = {{{entry}}};
    // The parsed message is filed under the entry's id, by which the page's mail is found.
    script.messages.insert(entry.id, testsupport::runTask(mail::parseMessage(message)));
    useScriptedMail(script);
    testsupport::inLanguage(u"en");
    ui::OrderPage page(state, entry, {.onClose = [] {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.order() != nullptr; }, 10000));
    // The labels are searched again at each call, so rebuilt ones are found too. The result is
    // compared as a list, so the order of the notes counts as well.
    const auto shownNotes = [&page] {
        QStringList shown;
        for (const QLabel *note : page.findChildren<QLabel *>(QStringLiteral("readNote")))
            shown.append(note->text());
        return shown;
    };
    EXPECT_EQ(shownNotes(),
              (QStringList{QStringLiteral("ⓘ The message's text does not read as «x-greek-old» and was read as "
                                          "utf-8: check the characters."),
                           QStringLiteral("ⓘ order.pdf: reading error (the PDF does not open)"),
                           QStringLiteral("ⓘ letter.docx: a kind of file that cannot be read")}));
    EXPECT_FALSE(testsupport::saveScreenshot(page, QStringLiteral("desk_order_notes_en"), orderPane).isEmpty());

    testsupport::inLanguage(u"el");
    // The texts are read without a wait: the open page must have its notes translated by the time
    // inLanguage returns. Only the wording differs; x-greek-old, utf-8 and the file names are the
    // same in both lists.
    EXPECT_EQ(shownNotes(),
              (QStringList{QStringLiteral("ⓘ Το κείμενο του μηνύματος δεν διαβάζεται ως «x-greek-old» και "
                                          "διαβάστηκε ως utf-8: ελέγξτε τους χαρακτήρες."),
                           QStringLiteral("ⓘ order.pdf: σφάλμα ανάγνωσης (το PDF δεν ανοίγει)"),
                           QStringLiteral("ⓘ letter.docx: τύπος αρχείου που δεν διαβάζεται")}));
}

TEST_F(DeskOrderTest, AThemeSwitchRecoloursTheOpenOrder)
{
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    auto *desk = page->findChild<ui::DeskOrderView *>();
    const auto made = std::find_if(page->order()->rows.begin(), page->order()->rows.end(),
                                   [](const engine::Row &row) { return row.score < engine::sureScore; });
    ASSERT_NE(made, page->order()->rows.end());
    // The index is made once and read after each switch. The model works out the colour at each
    // request, and it must not need a reset to give the new one.
    const QModelIndex toCheck = desk->table()->model()->index(int(made - page->order()->rows.begin()), 1);
    // The expected tint comes from the same palette function for the given brightness, so the test
    // holds when the palette changes. rgb() leaves transparency out of the comparison.
    const auto checkBackground = [](ui::Brightness brightness) {
        return ui::statusColors(ui::PillKind::warn, brightness).tint.rgb();
    };
    EXPECT_EQ(toCheck.data(Qt::BackgroundRole).value<QColor>().rgb(), checkBackground(ui::Brightness::light));
    ui::applyTheme(ui::appTheme(ui::Brightness::dark, true));
    EXPECT_EQ(toCheck.data(Qt::BackgroundRole).value<QColor>().rgb(), checkBackground(ui::Brightness::dark));
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    EXPECT_EQ(toCheck.data(Qt::BackgroundRole).value<QColor>().rgb(), checkBackground(ui::Brightness::light));
}

TEST_F(DeskOrderTest, CustomerSuggestionsShowTheirCodesInAListOfAtMost560By320)
{
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    // The page is made this wide so that the field is wider than 560. With a narrower field the
    // list could stay within the limit just by following the field's width.
    page->resize(1400, 760);
    page->show();
    auto *field = page->findChild<ui::CustomerField *>();
    ASSERT_NE(field, nullptr);
    ASSERT_GT(field->width(), 560);
    field->setFocus();
    field->clear();
    // The letter is typed key by key, as the clerk would: setText on a QLineEdit does not emit
    // textEdited.
    QTest::keyClicks(field, QStringLiteral("a"));
    QAbstractItemView *list = field->suggestionList();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    EXPECT_LE(list->width(), 560);
    EXPECT_LE(list->height(), 320);
    ASSERT_GT(list->model()->rowCount(), 1);
    // The display text is the customer's name; the code sits beside it under the user role.
    EXPECT_FALSE(list->model()->index(0, 0).data(Qt::UserRole).toString().isEmpty());
    EXPECT_FALSE(testsupport::saveScreenshot(*list, QStringLiteral("desk_customer_suggestions")).isEmpty());
    // Enter takes the first suggestion; the text typed stays as it was meanwhile.
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    // The name is noted before Enter is pressed, because choosing it may empty or change the list.
    const QString first = list->model()->index(0, 0).data().toString();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->order()->customer && page->order()->customer->name == first; }));
    EXPECT_EQ(field->text(), first);
    // The re-analysis that the choice started ends before the state goes.
    auto *desk = page->findChild<ui::DeskOrderView *>();
    EXPECT_TRUE(QTest::qWaitFor([desk] { return !desk->reanalysing(); }));
}

TEST_F(DeskOrderTest, TheHeaderWordsItsCountOfRowsToCheckInTheSingularForOneRow)
{
    // Each case makes that many rows uncertain: for 3, rows 0 to 2 get a score of 70 and the rest
    // 100. The counts 1 and 3 then ask for the singular and the plural in each language.
    struct {
        int toCheck;
        const char16_t *language;
        QString pill;
    } const cases[] = {
        {1, u"el", QStringLiteral("1 θέλει έλεγχο")},
        {3, u"el", QStringLiteral("3 θέλουν έλεγχο")},
        {1, u"en", QStringLiteral("1 needs review")},
        {3, u"en", QStringLiteral("3 need review")},
    };
    const std::shared_ptr<app::Order> opened = testsupport::runTask(state.open(longestMail()));
    ASSERT_GE(opened->rows.size(), 3);
    for (const auto &c : cases) {
        app::i18n::use(c.language);
        // A fresh copy for each case, so that the scores set for one do not reach the next.
        auto order = std::make_shared<app::Order>(*opened);
        for (qsizetype at = 0; at < order->rows.size(); ++at)
            order->rows[at].score = at < c.toCheck ? 70 : 100;
        const std::unique_ptr<ui::OrderPage> page = openPage(order);
        EXPECT_EQ(page->findChild<ui::Pill *>(QStringLiteral("rowsToCheck"))->text(), c.pill);
    }
    // The language is global to the program, so it is put back to Greek for whatever runs next.
    app::i18n::use(u"el");
}

TEST_F(DeskOrderTest, AnEditInA400RowOrderRedrawsOnlyItsRow)
{
    const std::shared_ptr<app::Order> opened = testsupport::runTask(state.open(longestMail()));
    auto order = std::make_shared<app::Order>(*opened);
    order->rows.clear();
    while (order->rows.size() < 400) {
        // The opened rows are repeated in turn: with 7 of them, the row at index 9 is a copy of
        // row 2. The mail must have given at least one row, or there would be nothing to repeat.
        engine::Row row = opened->rows[order->rows.size() % opened->rows.size()];
        state.adoptRow(row);
        order->rows << row;
    }
    const std::unique_ptr<ui::OrderPage> page = openPage(order);
    auto *desk = page->findChild<ui::DeskOrderView *>();
    select(*desk, 200);
    QAbstractItemModel *model = desk->table()->model();
    // The spies start after the selection has been made, so they count only what the edit itself
    // brings about.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    desk->toggleUnit();
    // The state's notice and the page's refresh after it redraw nothing more.
    testsupport::settle(state);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_GE(changes.count(), 1);
    // The first two arguments of dataChanged are the top left and bottom right of the changed
    // area. Both in row 200 means that no other row is touched; several signals for that row are
    // allowed.
    for (const QList<QVariant> &change : changes) {
        EXPECT_EQ(change[0].toModelIndex().row(), 200);
        EXPECT_EQ(change[1].toModelIndex().row(), 200);
    }
}

TEST_F(DeskOrderTest, ADemoOrderBesideItsMailInBothThemesAndLanguages)
{
    testsupport::inEachLanguageAndTheme([this](const QString &suffix) {
        const std::unique_ptr<ui::OrderPage> page = openPage();
        ASSERT_NE(page->order(), nullptr);
        auto *desk = page->findChild<ui::DeskOrderView *>();
        select(*desk, 0);
        // The order pane of the main window at its first size.
        EXPECT_FALSE(testsupport::saveScreenshot(*page, QStringLiteral("desk_order_") + suffix, orderPane).isEmpty());

        // Every confidence text is whole beside its dot.
        QTableView *table = desk->table();
        // The column is looked up by its kind, so the check follows it if the columns are
        // rearranged.
        const int confidence = int(ui::columnOf(ui::deskColumns(true), ui::DeskColumnKind::confidence));
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QString text = table->model()->index(row, confidence).data().toString();
            // The column has to hold the text, the space for the dot before it and the cell's
            // padding twice, once for each side.
            EXPECT_LE(table->fontMetrics().horizontalAdvance(text) + ui::confidenceDotSpace + 2 * ui::cellPadding,
                      table->columnWidth(confidence))
                << text.toStdString();
        }
        // The selected row is framed in the primary colour.
        const ui::Brightness brightness =
            suffix.endsWith(QStringLiteral("dark")) ? ui::Brightness::dark : ui::Brightness::light;
        // The picture is of the viewport, so visualRect's coordinates fit it directly at a device
        // pixel ratio of 1. The pixel is taken on the top edge of the name cell, halfway along,
        // where the frame of the selected row runs and no text is drawn.
        const QImage shot = table->viewport()->grab().toImage();
        const QRect first = table->visualRect(table->model()->index(0, 1));
        EXPECT_EQ(shot.pixelColor(first.center().x(), first.top()).rgb(), ui::colorScheme(brightness).primary);
    });
}

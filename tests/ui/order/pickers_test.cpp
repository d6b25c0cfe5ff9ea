/*
 * Checks what the clerk picks from while building an order: items, customers, repeat orders and
 * the list of lines marked as not being items. Plain rule functions are called with small made-up
 * lists, and their exact texts, indices or order are compared. The pickers run over a generated
 * catalog whose searches end in the background, so a test sends a key or a click and then waits
 * for a visible effect before it checks. The not-items dialog runs over a stored state: lines are
 * marked first, the fixture's state is started after that, and the dialog is opened last.
 */
#include "ui/order/desk_item_picker.h"
#include "ui/order/item_picker.h"
#include "ui/order/not_items_dialog.h"
#include "ui/order/picker_rules.h"

#include "app/storage/document_store.h"
#include "engine/catalog_item.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/screenshot.h"
#include "tests/support/secret_stores.h"
#include "tests/ui/screen_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Adds nothing to its base. The tests that need no stored state share it as their suite.
class PickersTest : public testsupport::UiTest {};

// The not-items dialog over a window, with two lines marked.
class NotItemsDialogTest : public testsupport::StateScreenTest {
protected:
    // Ends an open dialog while the window and the state it was given still exist, then lets the
    // base tear down. It also suits a test that was skipped before opening anything, because
    // close() does nothing for a missing dialog or task.
    void TearDown() override
    {
        close();
        StateScreenTest::TearDown();
    }

    // Marks lines as an earlier run would have; the state starts after.
    void mark(int count)
    {
        seed({});
        // A separate state that dies at the end of mark(), so the fixture's own state learns of
        // the marks from what was stored. Tests therefore call state.init() after mark().
        app::AppState earlier(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
        testsupport::runTask(earlier.init());
        const QStringList lines{QStringLiteral("Οδός Αθηνάς 5, Πειραιάς"), QStringLiteral("Τηλ. 210 4111111"),
                                QStringLiteral("Ευχαριστώ πολύ"),          QStringLiteral("Παράδοση Τρίτη"),
                                QStringLiteral("ΑΦΜ 099999999"),           QStringLiteral("Καλή συνέχεια")};
        // The count must lie between 0 and 6, since first() may not ask for more than the list
        // holds. Each mark is run to its end before the next, so none is pending when the earlier
        // state goes.
        for (const QString &line : lines.first(count))
            testsupport::runTask(earlier.setNotItem(line, true));
    }

    // Answers the dialog with no value, runs the waiting task to its end and then waits for the
    // dialog to disappear. The answer has to come before the task is run, as the task is what
    // waits on the dialog.
    void close()
    {
        if (ui::WindowDialog *dialog = this->dialog())
            dialog->answer(std::nullopt);
        if (m_showing)
            testsupport::runTask(std::move(*m_showing));
        // Moving the task out leaves the optional filled with a spent task. Without the reset, the
        // next close(), such as the one in TearDown, would run it again.
        m_showing.reset();
        // dialog() searches by name, so a dialog still waiting to be deleted could be mistaken for
        // the new one when a test opens it again.
        EXPECT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }));
    }

    void open()
    {
        m_window.resize(900, 600);
        m_window.setAttribute(Qt::WA_DontShowOnScreen);
        m_window.show();
        // A QCoro task starts running when it is called and returns at its first suspension, so
        // the dialog can be expected on the next line without a wait. The task is kept for close()
        // to finish.
        m_showing.emplace(ui::showNotItems(&m_window, state));
        ASSERT_NE(dialog(), nullptr);
    }

    // Looks the dialog up afresh on each call and gives null when none is open. The title, status
    // and button helpers below use the result unchecked, so they need an open dialog.
    ui::WindowDialog *dialog() { return m_window.findChild<ui::WindowDialog *>(QStringLiteral("notItemsDialog")); }
    QList<QPushButton *> removeButtons()
    {
        QList<QPushButton *> shown;
        // Buttons hidden inside the dialog are left out, so the count is that of the lines a user
        // could still remove. isVisibleTo judges this relative to the dialog, whatever the state
        // of the window around it.
        for (QPushButton *button : dialog()->findChildren<QPushButton *>(QStringLiteral("removeNotItem")))
            if (button->isVisibleTo(dialog()))
                shown << button;
        return shown;
    }
    QString title() { return dialog()->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(); }
    QLabel *status() { return dialog()->findChild<QLabel *>(QStringLiteral("notItemsStatus")); }

    // Declared before the task, so it is destroyed after it.
    QWidget m_window;
    std::optional<QCoro::Task<>> m_showing;
};

// An order of the given number of lines, coded "0", "1" and so on, one piece each. Zero gives an
// order without items, which the repeat rule has to leave out.
app::OrderStat recordOf(QString customer, QString code, QDateTime time, int items)
{
    app::OrderStat record;
    record.customer = std::move(customer);
    record.customerCode = std::move(code);
    record.time = std::move(time);
    for (int i = 0; i < items; ++i)
        record.items << app::StatItem{QString::number(i), QStringLiteral("Είδος"), QString(), engine::unitPieces,
                                      qint64(1)};
    return record;
}

// Items are numbered from 1 and each one whose number divides by five is inactive. A count of 400
// thus gives 320 active items and 80 inactive ones, with N5 the first inactive.
std::shared_ptr<const engine::Catalog> catalogOf(int count, const QString &name = QStringLiteral("Νερό"))
{
    QList<engine::Item> items;
    for (int i = 1; i <= count; ++i)
        items << engine::Item({.code = QStringLiteral("N%1").arg(i),
                               .name = QStringLiteral("%1 %2").arg(name).arg(i),
                               .active = i % 5 != 0});
    return engine::Catalog::fromItems(items);
}

// Lets the background searches end.
void settle(const std::function<bool()> &done)
{
    // Runs the event loop until the condition holds. A timeout is recorded as a failure but the
    // test goes on, so the checks after it still report what they find.
    EXPECT_TRUE(QTest::qWaitFor(done));
}

}  // namespace

TEST_F(PickersTest, AnItemsSecondLineIsItsCodeAndPiecesPerBox)
{
    EXPECT_EQ(ui::itemResultLine(engine::Item({.code = QStringLiteral("N1"), .name = QStringLiteral("Νερό")})),
              QStringLiteral("N1"));
    EXPECT_EQ(ui::itemResultLine(
                  engine::Item({.code = QStringLiteral("N1"), .name = QStringLiteral("Νερό"), .piecesPerBox = 24.0})),
              QStringLiteral("N1 · 24 τεμ/κιβ"));
    // The fraction takes a decimal comma, while the whole 24.0 above is written without decimals.
    // With no box size set, the part after the dot is dropped altogether.
    EXPECT_EQ(ui::itemResultLine(
                  engine::Item({.code = QStringLiteral("N1"), .name = QStringLiteral("Νερό"), .piecesPerBox = 2.5})),
              QStringLiteral("N1 · 2,5 τεμ/κιβ"));
}

// GoogleTest does not allow TEST and TEST_F in one suite, so this test without a fixture has a
// suite name of its own.
TEST(PickerRules, CustomersAreFoundByNameOrCodeThroughNorm)
{
    const QList<engine::Customer> customers{{QStringLiteral("30.001"), QStringLiteral("Ωμέγα Α.Ε.")},
                                            {QStringLiteral("30.002"), QStringLiteral("Άλφα Κάβα")},
                                            {QString(), QStringLiteral("Ωμέγα Δύο")}};
    // The expected numbers are positions in the customer list, in list order. An empty query
    // matches everyone, accents and case do not count, and a space finds the dot in a code. The
    // third customer has no code and is still found by name.
    const std::pair<const char *, QList<qsizetype>> cases[] = {
        {"", {0, 1, 2}}, {"ΩΜΕΓΑ α.ε.", {0}}, {"ωμεγα", {0, 2}}, {"30.002", {1}}, {"30 002", {1}}, {"βήτα", {}},
    };
    for (const auto &[query, matches] : cases)
        EXPECT_EQ(ui::customerMatches(customers, QString::fromUtf8(query)), matches) << query;
}

TEST_F(PickersTest, RepeatsOfferEachCustomersNewestOrderNewestFirst)
{
    const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0));
    // C1 has two orders at the same newest time, and the one listed first wins, with its 4 items.
    // The two Μπαρ spellings have no code and count as one customer by name. The last two records
    // give no choice: one has no items, the other no customer name.
    const QList<app::OrderStat> records{
        recordOf(QStringLiteral("Κάβα Α"), QStringLiteral("C1"), t0, 2),
        recordOf(QStringLiteral("Κάβα Α νέα"), QStringLiteral("C1"), t0.addDays(3), 4),
        recordOf(QStringLiteral("Κάβα Α ίδια ώρα"), QStringLiteral("C1"), t0.addDays(3), 1),
        recordOf(QStringLiteral("Μπαρ"), QString(), t0.addDays(1), 3),
        recordOf(QStringLiteral("ΜΠΑΡ"), QString(), t0, 9),
        recordOf(QStringLiteral("Χωρίς είδη"), QStringLiteral("C3"), t0.addDays(5), 0),
        recordOf(QString(), QStringLiteral("C4"), t0.addDays(5), 2),
    };
    const QList<ui::RepeatChoice> choices = ui::repeatChoices(records);
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[0].customer, (engine::Customer{QStringLiteral("C1"), QStringLiteral("Κάβα Α νέα")}));
    EXPECT_EQ(choices[0].subtitle, QStringLiteral("C1 · τελευταία 05/03 · 4 είδη"));
    EXPECT_EQ(choices[1].customer, (engine::Customer{QString(), QStringLiteral("Μπαρ")}));
    // Without a code the subtitle starts at the date. This order is from 3 March, so it comes
    // after C1's of 5 March.
    EXPECT_EQ(choices[1].subtitle, QStringLiteral("τελευταία 03/03 · 3 είδη"));
}

TEST_F(PickersTest, TheDeskHighlightStaysInTheListAndTheFooterCounts)
{
    // A highlight past the end goes back to the first row: with 5 rows 4 is kept, but 5 becomes 0.
    // Moving stops at either end instead of wrapping round, and an empty list gives 0.
    EXPECT_EQ(ui::keptHighlight(4, 5), 4);
    EXPECT_EQ(ui::keptHighlight(5, 5), 0);
    EXPECT_EQ(ui::movedHighlight(0, 3, -1), 0);
    EXPECT_EQ(ui::movedHighlight(2, 3, 1), 2);
    EXPECT_EQ(ui::movedHighlight(1, 3, 1), 2);
    EXPECT_EQ(ui::movedHighlight(0, 0, 1), 0);
    EXPECT_EQ(ui::deskPickerFooter(300, false), QStringLiteral("300 είδη"));
    EXPECT_EQ(ui::deskPickerFooter(0, true), QStringLiteral("0 είδη (και ανενεργά)"));
}

TEST_F(PickersTest, NotItemsAreListedInCharacterOrderInLowerCase)
{
    const QList<ui::NotItemEntry> entries =
        ui::notItemEntries({QStringLiteral("ΟΔΟΣ ΑΘΗΝΑΣ 5"), QStringLiteral("ΤΗΛ 210"), QStringLiteral("ABC 1")});
    QStringList shown;
    for (const ui::NotItemEntry &entry : entries)
        shown << entry.shown;
    // Latin letters come before Greek ones, so the line given last is listed first. A capital
    // sigma at the end of a word is shown as ς.
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("abc 1"), QStringLiteral("οδος αθηνας 5"), QStringLiteral("τηλ 210")}));
    // The key stays as it was given, in capitals; the lower case is for display.
    EXPECT_EQ(entries[1].key, QStringLiteral("ΟΔΟΣ ΑΘΗΝΑΣ 5"));
    EXPECT_EQ(ui::notItemsTitle(0), QStringLiteral("Γραμμές που δεν είναι είδη (0)"));
}

TEST_F(PickersTest, TheDeskPickerIsDrivenFromTheKeyboard)
{
    ui::DeskItemPicker picker(catalogOf(400), QString());
    auto *field = picker.findChild<QLineEdit *>(QStringLiteral("deskSearchField"));
    auto *table = picker.findChild<QTableWidget *>(QStringLiteral("deskItemTable"));
    auto *footer = picker.findChild<QLabel *>(QStringLiteral("deskPickerFooter"));
    settle([&] { return table->rowCount() > 0; });
    // Only active items (every fifth is not), at most 300.
    EXPECT_EQ(table->rowCount(), 300);
    EXPECT_EQ(footer->text(), QStringLiteral("300 είδη"));
    EXPECT_EQ(table->item(3, 0)->text(), QStringLiteral("N4"));
    // N5 is inactive, so the fifth row already holds N6. Both 320 active and 400 items in all
    // exceed the limit of 300, so it is this row, not the count, that shows which items were
    // searched.
    EXPECT_EQ(table->item(4, 0)->text(), QStringLiteral("N6"));

    QStringList chosen;
    QObject::connect(&picker, &ui::DeskItemPicker::chosen, &picker,
                     [&chosen](const engine::Item &item) { chosen << item.code(); });
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(field, Qt::Key_Down);
    // The keys go to the search field, yet they move the highlight in the table. Two steps down
    // from the first row reach the third, N3.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("N3")});
    chosen.clear();

    // Typing brings the highlight back to the first result; Enter acts on the
    // results for the text as it stands, even before they are in.
    QTest::keyClick(field, Qt::Key_Down);
    field->setText(QStringLiteral("Νερό 399"));
    // Enter is pressed without waiting for the new search. Acting on the old rows would give some
    // other item than N399, which is active and the one match.
    QTest::keyClick(field, Qt::Key_Return);
    settle([&] { return chosen.size() > 0; });
    EXPECT_EQ(chosen, QStringList{QStringLiteral("N399")});
    chosen.clear();
    EXPECT_EQ(picker.highlight(), 0);

    // Inactive items on request; an empty list disables the choice.
    picker.findChild<QCheckBox *>(QStringLiteral("includeInactive"))->setChecked(true);
    field->setText(QString());
    settle([&] { return footer->text() == QStringLiteral("300 είδη (και ανενεργά)"); });
    EXPECT_EQ(footer->text(), QStringLiteral("300 είδη (και ανενεργά)"));
    EXPECT_EQ(table->item(4, 0)->text(), QStringLiteral("N5"));
    field->setText(QStringLiteral("ζζζζζζζζ"));
    settle([&] { return table->rowCount() == 0; });
    EXPECT_FALSE(picker.findChild<QPushButton *>(QStringLiteral("chooseItem"))->isEnabled());
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);
    // That nothing is chosen cannot be waited for as a condition, so some time passes in which a
    // late choice would still arrive.
    testsupport::quietWindow(std::chrono::milliseconds(200));
    EXPECT_EQ(chosen.size(), 0);
}

TEST_F(PickersTest, TheItemPickerShowsTheFirstQuerysResultsAndGivesTheTappedItem)
{
    auto *base = new QWidget;  // the stack's own
    ui::PageStack stack(base);
    stack.resize(420, 700);
    // The task stays suspended until an item is chosen and then carries it, so it is kept until
    // the tap below has been sent.
    QCoro::Task<std::optional<engine::Item>> picking = ui::ItemPicker::open(base, catalogOf(100), QStringLiteral("42"));
    auto *picker = stack.findChild<ui::ItemPicker *>();
    ASSERT_NE(picker, nullptr);
    auto *list = picker->findChild<QListWidget *>();
    settle([&] { return list->count() > 0; });
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Νερό 42"));
    picker->findChild<QPushButton *>(QStringLiteral("clearSearch"))->click();
    // The old single result stays until the new search ends, so the wait is for more than one row.
    settle([&] { return list->count() > 1; });
    // Of the 100 items 80 are active, so the count shows the list's own limit.
    EXPECT_EQ(list->count(), 60);
    emit list->itemClicked(list->item(2));
    const std::optional<engine::Item> item = testsupport::runTask(std::move(picking));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->code(), QStringLiteral("N3"));
}

TEST_F(NotItemsDialogTest, EachRemovalTakesItsLineAndTheDialogStaysOpenAfterTheLast)
{
    mark(2);
    testsupport::runTask(state.init());
    open();
    ASSERT_EQ(removeButtons().size(), 2);
    EXPECT_EQ(title(), QStringLiteral("Γραμμές που δεν είναι είδη (2)"));

    // The buttons are asked for again before each press, since a removal may replace the ones
    // found earlier.
    QTest::mouseClick(removeButtons().first(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removeButtons().size() == 1; }));
    EXPECT_EQ(title(), QStringLiteral("Γραμμές που δεν είναι είδη (1)"));
    // The state has to lose the line as well, not just the dialog.
    EXPECT_EQ(state.notItems().size(), 1);

    QTest::mouseClick(removeButtons().first(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removeButtons().isEmpty(); }));
    EXPECT_EQ(title(), QStringLiteral("Γραμμές που δεν είναι είδη (0)"));
    EXPECT_TRUE(dialog()->findChild<QLabel *>(QStringLiteral("notItemsEmpty"))->isVisibleTo(dialog()));
    EXPECT_TRUE(status()->isHidden());
}

TEST_F(NotItemsDialogTest, AFailedRemovalIsShownAndItsLineStays)
{
    // The state keeps an unsaved change for the session, so every press below takes one from it.
    mark(6);
    // Locked after mark(), which has to write, and before the state starts. Where the lock does
    // not hold, as for a user with full rights, the removal would succeed and the test would have
    // nothing to show, so it is skipped.
    const testsupport::ReadOnlyFolder locked(m_dir.path());
    if (!locked.holds())
        GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
    testsupport::runTask(state.init());
    open();
    ASSERT_EQ(removeButtons().size(), 6);

    QTest::mouseClick(removeButtons().first(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status()->isVisibleTo(dialog()); }));
    EXPECT_EQ(status()->text(), QStringLiteral("✖ ") + app::DocumentStore::readOnlyMessage());
    EXPECT_EQ(removeButtons().size(), 6);
    EXPECT_EQ(title(), QStringLiteral("Γραμμές που δεν είναι είδη (6)"));
    // Opened again, it fails again, in the language of the moment.
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        close();
        open();
        ASSERT_FALSE(removeButtons().isEmpty());
        QTest::mouseClick(removeButtons().first(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return status()->isVisibleTo(dialog()); }));
        // The message is kept as its Greek text and translated when shown, so the expected text
        // goes through tr() in each round.
        EXPECT_EQ(status()->text(), QStringLiteral("✖ ") + app::i18n::tr(app::DocumentStore::readOnlyMessage()));
        EXPECT_FALSE(
            testsupport::saveScreenshot(m_window, QStringLiteral("not_items_failed_") + suffix, QSize(900, 600))
                .isEmpty());
    });
}

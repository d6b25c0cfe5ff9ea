// The phone and tablet layouts of the order page over a real demo order: the
// line cards' texts, the line editor in its sheet, the mended edits and what
// the clerk sees in both themes and languages.
#include "engine/analysis.h"
#include "engine/catalog.h"
#include "ui/common/page_stack.h"
#include "ui/common/pill.h"
#include "ui/common/window_dialog.h"
#include "ui/order/item_picker.h"
#include "ui/order/order_page.h"
#include "ui/order/row_card.h"
#include "ui/order/touch_order_rules.h"
#include "ui/order/touch_order_view.h"

#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/order/hand_off_entry.h"
#include "tests/ui/screen_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// A line with a fixed code and name, whose counts may be unknown. The quantity as typed, the
// source text and how the item was found are left unset, and a test that needs one sets it itself.
engine::Row rowOf(QString unit, int score, std::optional<double> perBox, std::optional<double> pieces,
                  std::optional<double> boxes)
{
    engine::Row row;
    row.code = QStringLiteral("A12");
    row.name = QStringLiteral("Ουζο 700ml");
    row.unit = std::move(unit);
    row.score = score;
    row.piecesPerBox = perBox;
    row.pieces = pieces;
    row.boxes = boxes;
    return row;
}

class TouchRulesTest : public testsupport::UiTest {};

// Opens real order pages over a started state and finds their sheets, cards and buttons by type or
// object name. Pages live in stacks that the fixture keeps, so the pointers a test holds stay
// valid until the stacks are cleared or the test ends.
class TouchOrderTest : public testsupport::StartedScreenTest {
protected:
    // The entry (else the demo mail with the most lines), opened on a page in a
    // stack of the size, as the phone's home or the tablet's would hold it.
    ui::OrderPage *openPage(ui::PageStack *&stack, bool embedded, QSize size,
                            std::optional<mail::MailHeader> entry = std::nullopt)
    {
        ui::OrderPage::Host host;
        host.embedded = embedded;
        auto *page = new ui::OrderPage(state, entry ? *entry : longestMail(), std::move(host));
        stack = new ui::PageStack(page);
        m_stacks.emplace_back(stack);
        stack->resize(size);
        stack->show();
        // The order appears on the page some time after it is built. A timeout here does not stop
        // the caller, so tests assert that the order exists before they use it.
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->order() != nullptr; }, 10000));
        testsupport::turnEventLoop();  // the rebuilt parts show
        return page;
    }

    // Waits up to two seconds for a visible dialog of the name and gives null if none comes.
    // Hidden ones are passed over, because a closed sheet may still be a child of the window. The
    // wait's own result is dropped, as the pointer tells the same. Expecting null costs the full
    // two seconds.
    static ui::WindowDialog *sheet(const QWidget &window, const QString &name)
    {
        ui::WindowDialog *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (ui::WindowDialog *dialog : window.findChildren<ui::WindowDialog *>(name))
                    if (dialog->isVisible())
                        found = dialog;
                return found != nullptr;
            },
            2000);
        return found;
    }

    // Saves the changed setting and lets the state settle, so that a page already open has taken
    // it up before the test goes on.
    void showMailPane(bool on)
    {
        app::Settings settings = state.settings();
        settings.emailPane = on;
        testsupport::runTask(state.saveSettings(settings));
        testsupport::settle(state);
    }

    // The tests take the card at a position to be that of the row at the same position. They ask
    // for the cards again after each edit, as the edit may have rebuilt them.
    static QList<ui::RowCard *> cards(const ui::OrderPage &page) { return page.findChildren<ui::RowCard *>(); }

    static void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 10)); }

    // Owns each stack opened, also when a test opens a second one and its local pointer moves on
    // to that.
    std::vector<std::unique_ptr<ui::PageStack>> m_stacks;
};

}  // namespace

TEST_F(TouchRulesTest, ACardShowsItsCountInItsUnitAndMarksRowsToCheck)
{
    struct Case {
        engine::Row row;
        QString number, numberUnit, pill, details;
    };
    // The first two rows sit on either side of the limit for checking: 89 gets the pill, 90 does
    // not. The details give the count in the other unit, so a row in boxes shows its 24 pieces and
    // a row in pieces shows its boxes, with a question mark if unknown. An unknown box size is
    // left out.
    const Case cases[] = {
        {rowOf(engine::unitBoxes, 89, 12, 24, 2), QStringLiteral("2"), QStringLiteral("κιβ."),
         QStringLiteral("έλεγχος 89%"), QStringLiteral("A12 · 24 τεμ · 12/κιβ")},
        {rowOf(engine::unitPieces, 90, std::nullopt, 6, std::nullopt), QStringLiteral("6"), QStringLiteral("τεμ."),
         QString(), QStringLiteral("A12 · ? κιβ")},
        // Any unit but boxes counts in pieces.
        {rowOf(QStringLiteral("ΛΙΤ"), 100, 6, 3, 0.5), QStringLiteral("3"), QStringLiteral("τεμ."), QString(),
         QStringLiteral("A12 · 0,5 κιβ · 6/κιβ")},
    };
    for (const Case &c : cases) {
        const ui::RowCardTexts texts = ui::rowCardTexts(c.row);
        EXPECT_EQ(texts.number, c.number);
        EXPECT_EQ(texts.numberUnit, c.numberUnit);
        EXPECT_EQ(texts.checkPill, c.pill);
        EXPECT_EQ(texts.details, c.details);
        EXPECT_EQ(texts.source, QString());
    }
    // The customer's own words appear in quotes once the row has them; the rows above have none
    // and show an empty source.
    engine::Row written = cases[0].row;
    written.src = QStringLiteral("2 κιβ ουζο");
    EXPECT_EQ(ui::rowCardTexts(written).source, QStringLiteral("«2 κιβ ουζο»"));
    // The colours are compared as alpha, red, green and blue, so the leading FF means opaque. The
    // row scoring 89 has the background of a row to check, and the one scoring 90 must not.
    EXPECT_EQ(ui::rowCardColors(cases[0].row, ui::Brightness::light).background.rgba(), 0xFFFFFAF0);
    EXPECT_EQ(ui::rowCardColors(cases[0].row, ui::Brightness::dark).border.rgba(), 0xFF8A6116);
    EXPECT_NE(ui::rowCardColors(cases[1].row, ui::Brightness::light).background.rgba(), 0xFFFFFAF0);
}

TEST_F(TouchRulesTest, CountsAndMissedLinesTakeTheirNumbersForm)
{
    EXPECT_EQ(ui::checkText(1, ui::TouchLayout::phone), QStringLiteral("1 θέλει έλεγχο"));
    EXPECT_EQ(ui::checkText(3, ui::TouchLayout::phone), QStringLiteral("3 θέλουν έλεγχο"));
    // The tablet uses a shorter wording than the phone for the same count.
    EXPECT_EQ(ui::checkText(3, ui::TouchLayout::tablet), QStringLiteral("3 έλεγχος"));
    EXPECT_EQ(ui::missTitle(1), QStringLiteral("1 γραμμή του email δεν πέρασε"));
    EXPECT_EQ(ui::missTitle(5), QStringLiteral("5 γραμμές του email δεν πέρασαν"));
    const QStringList five{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")};
    EXPECT_EQ(ui::missSubtitle(five.first(1), ui::TouchLayout::phone), QStringLiteral("«a»"));
    // Of five missed lines the phone shows the first three, each on its own line, and the tablet
    // the first two side by side.
    EXPECT_EQ(ui::missSubtitle(five, ui::TouchLayout::phone), QStringLiteral("«a»\n«b»\n«c»"));
    EXPECT_EQ(ui::missSubtitle(five, ui::TouchLayout::tablet), QStringLiteral("«a»  «b»"));

    mail::MailRead read;
    read.fromEmail = QStringLiteral("k@x.gr");
    read.subject = QStringLiteral("Παραγγελία");
    // The sender has an address but no name, which leaves two spaces after the colon. With the
    // address gone as well, the sender's line is dropped and the subject comes first.
    EXPECT_EQ(ui::mailSheetHeader(read), QStringLiteral("Από:  <k@x.gr>\nΘέμα: Παραγγελία"));
    read.fromEmail.clear();
    EXPECT_EQ(ui::mailSheetHeader(read), QStringLiteral("Θέμα: Παραγγελία"));
}

TEST_F(TouchRulesTest, TheEditorWritesTheQuantityAlwaysAndTheItemOnlyWhenConfirmed)
{
    engine::Row row = rowOf(engine::unitPieces, 70, 12, 6, 0.5);
    row.how = engine::how::description;
    ui::RowEditorState editor = ui::rowEditorState(row);
    // The spaces and the decimal point are there on purpose: the row has to end up with a trimmed
    // quantity and a decimal comma.
    editor.qty = QStringLiteral("  2.5 ");
    editor.unit = engine::unitBoxes;
    editor.code = QStringLiteral("B7");
    editor.name = QStringLiteral("Τσίπουρο");
    // Marks that another item was chosen, so the code and name above are meant to replace the
    // row's, provided the result confirms them.
    editor.changed = true;

    engine::Row removed = row;
    // Works on a copy, since the same editor state is applied to the original row below. A removal
    // still writes the quantity, but the row keeps its item A12 and its score of 70.
    ui::applyRowEditor(removed, editor, ui::RowEditorResult::remove);
    EXPECT_EQ(removed.qty, QStringLiteral("2,5"));
    EXPECT_EQ(removed.code, QStringLiteral("A12"));
    EXPECT_EQ(removed.score, 70);

    // The unit is data: English on screen still stores "ΚΙΒ".
    app::i18n::use(u"en");
    ui::applyRowEditor(row, editor, ui::RowEditorResult::learn);
    EXPECT_EQ(row.qty, QStringLiteral("2,5"));
    // Compared with the literal text rather than the constant, so that a change of the stored word
    // would show here.
    EXPECT_EQ(row.unit, QStringLiteral("ΚΙΒ"));
    EXPECT_EQ(row.code, QStringLiteral("B7"));
    // Confirming the item raises the score from 70 to 100 and records the row as corrected by
    // hand.
    EXPECT_EQ(row.score, 100);
    EXPECT_EQ(row.how, QStringLiteral("διόρθωση"));
    // The button's label does follow the language, unlike the stored unit.
    EXPECT_EQ(ui::rowEditorSaveLabel(true), QStringLiteral("Save"));
}

TEST_F(TouchRulesTest, TheTabletKeepsItsMailPaneWhileTheCardHasWhatItNeedsAndItsBarWrapsFirst)
{
    // A card whose content needs 300 and whose bar needs 283 on two lines.
    struct Case {
        int width;
        bool paneWanted;
        int barOneLine;
        ui::TabletFit fit;
    };
    // The card needs 300, so a limit of 634 leaves 334 for the pane and what lies around it. With
    // the same share taken, a width of 790 leaves 456, which holds a bar of 441 on one line but
    // not one of 535. Without the pane the bar has the whole width: 790 is enough for 535, and 534
    // is one short.
    const Case cases[] = {
        {790, true, 441, {true, true}},    // beside a wide tablet's list
        {790, true, 535, {true, false}},   // with Pylon the send button goes under the others
        {634, true, 300, {true, true}},    // just wide enough for the pane
        {633, true, 300, {false, true}},   // one short: the mail opens as a sheet
        {534, true, 535, {false, false}},  // no pane and still too narrow for one line
        {790, false, 535, {false, true}},  // the pane switched off gives the card all the width
    };
    for (const Case &c : cases) {
        const ui::TabletFit fit = ui::tabletFit(c.width, c.paneWanted, {300, c.barOneLine, 283});
        // The width and the bar's need are printed on failure, as both are needed to tell the
        // cases apart: several share the width 790.
        EXPECT_EQ(fit.mailPane, c.fit.mailPane) << c.width << ' ' << c.barOneLine;
        EXPECT_EQ(fit.barOnOneLine, c.fit.barOnOneLine) << c.width << ' ' << c.barOneLine;
    }
}

TEST_F(TouchOrderTest, TheLineEditorConfirmsDeletesAndADismissedSheetChangesNothing)
{
    ui::PageStack *stack = nullptr;
    ui::OrderPage *page = openPage(stack, false, {390, 844});
    ASSERT_NE(page->order(), nullptr);
    ASSERT_EQ(page->layoutKind(), ui::OrderLayout::phone);
    // A reference into the page's order, not a copy, so later checks see each edit as it lands.
    QList<engine::Row> &rows = page->order()->rows;
    ASSERT_GE(rows.size(), 2);
    ASSERT_EQ(cards(*page).size(), rows.size());

    // Σωστό on an untouched row: a correction scoring 100, its quantity as typed.
    const engine::Row first = rows.front();
    tap(cards(*page).front());
    ui::WindowDialog *editor = sheet(*stack, QStringLiteral("rowEditorSheet"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QPushButton *>(QStringLiteral("editorSave"))->text(), QStringLiteral("Σωστό"));
    auto *qty = editor->findChild<QLineEdit *>(QStringLiteral("editorQty"));
    qty->setText(QStringLiteral(" 3.5 "));
    editor->findChild<QPushButton *>(QStringLiteral("unitBoxes"))->click();
    editor->findChild<QPushButton *>(QStringLiteral("editorSave"))->click();
    // The row is written some time after the click, so the test waits for the mark of a correction
    // before it reads the other fields.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.front().how == engine::how::correction; }, 2000));
    // The edit changes the row in place: it keeps its identity, and its item too, as no other was
    // chosen.
    EXPECT_EQ(rows.front().id, first.id);
    EXPECT_EQ(rows.front().qty, QStringLiteral("3,5"));
    EXPECT_EQ(rows.front().unit, engine::unitBoxes);
    EXPECT_EQ(rows.front().how, engine::how::correction);
    EXPECT_EQ(rows.front().code, first.code);

    // Dismissed: the row stays as it was.
    const engine::Row second = rows[1];
    tap(cards(*page)[1]);
    editor = sheet(*stack, QStringLiteral("rowEditorSheet"));
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit *>(QStringLiteral("editorQty"))->setText(QStringLiteral("99"));
    // Escape stands for any dismissal without saving. The dialog has to be answered before the row
    // is compared, or an edit that landed late would go unnoticed.
    ASSERT_TRUE(testsupport::answered(editor, [editor] { QTest::keyClick(editor, Qt::Key_Escape); }));
    EXPECT_EQ(rows[1].qty, second.qty);
    EXPECT_EQ(rows[1].score, second.score);

    // Another item turns Σωστό into Αποθήκευση, which carries no help of the
    // settings' save; dismissed afterwards, the row keeps its item.
    tap(cards(*page)[1]);
    editor = sheet(*stack, QStringLiteral("rowEditorSheet"));
    ASSERT_NE(editor, nullptr);
    editor->findChild<QPushButton *>(QStringLiteral("editorChangeItem"))->click();
    QListWidget *found = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The picker and its list are looked up again on each try, because both appear some
            // time after the click, and the results later still.
            auto *picker = stack->findChild<ui::ItemPicker *>();
            found = picker ? picker->findChild<QListWidget *>() : nullptr;
            return found && found->count() > 0;
        },
        2000));
    // The last result is taken as an item other than the row's own. The check on the code label
    // below confirms that it differs, without which the dismissal would prove nothing.
    emit found->itemClicked(found->item(found->count() - 1));
    auto *save = editor->findChild<QPushButton *>(QStringLiteral("editorSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return save->text() == QStringLiteral("Αποθήκευση"); }, 2000));
    EXPECT_TRUE(save->toolTip().isEmpty()) << save->toolTip().toStdString();
    ASSERT_NE(editor->findChild<QLabel *>(QStringLiteral("editorCode"))->text(), second.code);
    ASSERT_TRUE(testsupport::answered(editor, [editor] { QTest::keyClick(editor, Qt::Key_Escape); }));
    // The chosen item lived in the editor alone, so dismissing the sheet leaves the row's code
    // untouched.
    EXPECT_EQ(rows[1].code, second.code);

    // Διαγραφή removes the row at once.
    const qsizetype count = rows.size();
    tap(cards(*page)[1]);
    editor = sheet(*stack, QStringLiteral("rowEditorSheet"));
    ASSERT_NE(editor, nullptr);
    editor->findChild<QPushButton *>(QStringLiteral("editorDelete"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.size() == count - 1; }, 2000));
    // The count alone would also fit if the wrong row had gone, so the identity is looked for as
    // well. It is still the one copied earlier, since both dismissals left the row alone.
    EXPECT_TRUE(std::none_of(rows.cbegin(), rows.cend(), [&](const engine::Row &row) { return row.id == second.id; }));
    EXPECT_EQ(cards(*page).size(), rows.size());
}

TEST_F(TouchOrderTest, AnEditorWhoseRowWentMeanwhileLandsNothingAndNoEditStartsDuringAReanalysis)
{
    ui::PageStack *stack = nullptr;
    ui::OrderPage *page = openPage(stack, false, {390, 844});
    ASSERT_NE(page->order(), nullptr);
    QList<engine::Row> &rows = page->order()->rows;
    ASSERT_GE(rows.size(), 2);
    tap(cards(*page).front());
    ui::WindowDialog *editor = sheet(*stack, QStringLiteral("rowEditorSheet"));
    ASSERT_NE(editor, nullptr);
    // The rows are replaced meanwhile, as a re-analysis does: new identities.
    QList<engine::Row> replaced = rows;
    // Gives each copied row a new identity while the open editor still holds the old one. The
    // Delete pressed below therefore finds no row to remove, although a row with the same contents
    // stands in the same place.
    for (engine::Row &row : replaced)
        state.adoptRow(row);
    rows = replaced;
    ASSERT_TRUE(testsupport::answered(
        editor, [editor] { editor->findChild<QPushButton *>(QStringLiteral("editorDelete"))->click(); }));
    EXPECT_EQ(rows.size(), replaced.size());

    // Choosing a customer starts a re-analysis; the rows take no edits until it ends.
    ASSERT_TRUE(state.customers() && !state.customers()->list().isEmpty());
    auto *view = page->findChild<ui::TouchOrderView *>();
    tap(page->findChild<QWidget *>(QStringLiteral("customerCard")));
    QListWidget *list = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // The customer list is searched for in the page now on top of the stack, so that a
            // list elsewhere in the order page is not taken for it.
            list = stack->currentWidget()->findChild<QListWidget *>();
            return list && list->count() > 0;
        },
        2000);
    ASSERT_NE(list, nullptr);
    emit list->itemClicked(list->item(0));
    (void)QTest::qWaitFor([&] { return view->reanalysing(); }, 2000);
    // The re-analysis may be over before the wait above sees it, so its checks run just when it is
    // caught in progress. What must hold after it is checked in either case.
    if (view->reanalysing()) {
        EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("addRowButton"))->isEnabled());
        // Calls the edit directly, which gets past any disabled card or button. The view itself
        // has to refuse it.
        view->edit(rows.front().id);
        EXPECT_EQ(sheet(*stack, QStringLiteral("rowEditorSheet")), nullptr);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->reanalysing(); }, 5000));
    // A customer chosen by hand counts as certain, and the order has to say so once the new
    // analysis has ended.
    EXPECT_TRUE(page->order()->customerSure);
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("addRowButton"))->isEnabled());
}

TEST_F(TouchOrderTest, TheTabletOffersNoPassingOnWithoutRowsButStillAnItem)
{
    ui::PageStack *stack = nullptr;
    ui::OrderPage *page = openPage(stack, true, {1280, 800});
    ASSERT_NE(page->order(), nullptr);
    ASSERT_EQ(page->layoutKind(), ui::OrderLayout::tablet);
    // The rows are emptied directly in the order, and settling the state then lets the page show
    // it. An item can still be added, which is the way out of an empty order.
    page->order()->rows.clear();
    testsupport::settle(state);
    for (const char *name : {"sendButton", "shareButton", "pylonButton"})
        EXPECT_FALSE(page->findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("addRowButton"))->isEnabled());
    auto *empty = page->findChild<QLabel *>(QStringLiteral("noRows"));
    EXPECT_TRUE(empty->isVisibleTo(page));
    EXPECT_EQ(empty->text(), QStringLiteral("Δεν βρέθηκαν είδη στο email."));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("mailPane"))->isVisibleTo(page));
}

TEST_F(TouchOrderTest, PhoneAndTabletInBothThemesAndLanguages)
{
    testsupport::inEachLanguageAndTheme([this](const QString &suffix) {
        ui::PageStack *stack = nullptr;
        ui::OrderPage *phone = openPage(stack, false, {390, 844});
        ASSERT_NE(phone->order(), nullptr);
        EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_phone_") + suffix).isEmpty());
        tap(cards(*phone).front());
        ASSERT_NE(sheet(*stack, QStringLiteral("rowEditorSheet")), nullptr);
        // The sheet is given time to come to rest, so that the picture does not catch it halfway.
        testsupport::waitUntilRisen(sheet(*stack, QStringLiteral("rowEditorSheet")));
        EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_line_editor_") + suffix).isEmpty());
        // The line editor has to go before the mail is opened, or it would be in the next picture
        // too.
        QTest::keyClick(sheet(*stack, QStringLiteral("rowEditorSheet")), Qt::Key_Escape);
        phone->findChild<QPushButton *>(QStringLiteral("emailButton"))->click();
        ASSERT_NE(sheet(*stack, QStringLiteral("mailSheet")), nullptr);
        testsupport::waitUntilRisen(sheet(*stack, QStringLiteral("mailSheet")));
        EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_mail_sheet_") + suffix).isEmpty());

        ui::OrderPage *tablet = openPage(stack, true, {1280, 800});
        ASSERT_NE(tablet->order(), nullptr);
        EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_tablet_") + suffix).isEmpty());
        // Destroys this round's pages, so the next language and theme start with newly built ones.
        // The local pointers must not be used after this.
        m_stacks.clear();
    });
    // The narrow sizes and the tablet without its pane, once.
    ui::PageStack *stack = nullptr;
    openPage(stack, false, {599, 900});
    EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_phone_599")).isEmpty());
    openPage(stack, true, {900, 800});
    EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_tablet_900")).isEmpty());
    app::Settings settings = state.settings();
    settings.emailPane = false;
    // Saved before the page is opened, so the page starts without its pane and nothing has to
    // settle as it does in showMailPane().
    testsupport::runTask(state.saveSettings(settings));
    openPage(stack, true, {1280, 800});
    EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_tablet_no_pane")).isEmpty());
}

TEST_F(TouchOrderTest, ProductsTypedForAHandOffJoinTheTabletsMailPaneColouredAndClickable)
{
    const mail::MailHeader entry = testsupport::handOffEntry(state);
    showMailPane(false);  // the tablet offers the typing while its pane is hidden
    ui::PageStack *stack = nullptr;
    ui::OrderPage *page = openPage(stack, true, {1280, 800}, entry);
    ASSERT_NE(page->order(), nullptr);
    const app::Order &order = *page->order();
    auto *write = page->findChild<QPushButton *>(QStringLiteral("writeProductsButton"));
    ASSERT_TRUE(write->isVisibleTo(page));
    // Typed lines are added after the ones already read, so this count is also the position of the
    // first of them.
    const qsizetype before = order.read.lines.size();
    write->click();
    // One line for each outcome, in the order expected below: an item that is recognised, one
    // found with doubt, and words that match nothing.
    testsupport::typeProducts(state, *stack, order, QStringLiteral("2 κιβ σιρόπι βανίλια\n2 πασιον\n3 κιβ ζζζζ ξξξξ"));
    showMailPane(true);

    auto *list = page->findChild<QListWidget *>(QStringLiteral("mailLines"));
    ASSERT_TRUE(list->isVisibleTo(page));
    ASSERT_EQ(list->count(), before + 3);
    const QList<ui::LineStatus> expected{ui::LineStatus::ok, ui::LineStatus::check, ui::LineStatus::miss};
    for (int i = 0; i < 3; ++i) {
        // The list has one entry per line read, at the same position, so a line's number serves
        // for both.
        QListWidgetItem *item = list->item(int(before) + i);
        EXPECT_EQ(item->text(), order.read.lines[before + i]);
        // The status behind the colouring is stored with the entry as a number, which can be
        // compared without looking at pixels.
        EXPECT_EQ(item->data(Qt::UserRole).toInt(), int(expected[i])) << item->text().toStdString();
    }
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_tablet_handoff_") + suffix).isEmpty());
    });

    // A typed line with a row opens its editor; the missed one asks what it is.
    const auto click = [list](qsizetype line) {
        // An item view receives its mouse events in the viewport, and visualItemRect() gives
        // positions in the viewport's own coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(int(line))).center());
    };
    click(before + 1);
    // A guarded pointer, because the dialog may be deleted once it closes. It then turns null, and
    // the wait after Escape can test it without touching a dead object.
    const QPointer<ui::WindowDialog> editor = sheet(*stack, QStringLiteral("rowEditorSheet"));
    ASSERT_NE(editor, nullptr);
    const QList<QLabel *> labels = editor->findChildren<QLabel *>();
    // Shows that the editor opened for the clicked line and not for some other row: the customer's
    // words in it are those typed.
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
        return label->text() == QStringLiteral("Ο πελάτης έγραψε: «2 πασιον»");
    }));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible(); }, 2000));
    click(before + 2);
    EXPECT_NE(sheet(*stack, QStringLiteral("missDialog")), nullptr);
}

TEST_F(TouchOrderTest, MissedLinesNotesAndInactiveItemsShowAndLeadOn)
{
    ui::PageStack *stack = nullptr;
    ui::OrderPage *phone = openPage(stack, false, {390, 844});
    ASSERT_NE(phone->order(), nullptr);
    app::Order &order = *phone->order();
    // A line with no row to go with it is what makes the missed card appear.
    order.read.lines << QStringLiteral("4 κιβ μπύρα άγνωστη 500ml");
    order.read.notes << base::UserText(QStringLiteral("Η δεύτερη σελίδα δεν διαβάστηκε."));
    const engine::Item *inactive = nullptr;
    for (const engine::Item &item : state.catalog()->search(QString(), 1000, false))
        if (!item.active() && !inactive)
            inactive = state.catalog()->byCode(item.code());
    ASSERT_NE(inactive, nullptr);
    // The first row takes on an inactive item, so its card is the one that has to carry the badge.
    order.rows.front().code = inactive->code();
    order.rows.front().name = inactive->name();
    testsupport::settle(state);

    auto *miss = phone->findChild<QWidget *>(QStringLiteral("missCard"));
    ASSERT_TRUE(miss->isVisibleTo(phone));
    // The singular shows that the added line is the only missed one, so the demo mail itself has
    // none.
    EXPECT_EQ(phone->findChild<QLabel *>(QStringLiteral("missTitle"))->text(),
              QStringLiteral("1 γραμμή του email δεν πέρασε"));
    EXPECT_EQ(phone->findChild<QLabel *>(QStringLiteral("missSubtitle"))->text(),
              QStringLiteral("«4 κιβ μπύρα άγνωστη 500ml»"));
    EXPECT_EQ(phone->findChild<QLabel *>(QStringLiteral("readNote"))->text(),
              QStringLiteral("ⓘ Η δεύτερη σελίδα δεν διαβάστηκε."));
    EXPECT_NE(cards(*phone).front()->findChild<QWidget *>(QStringLiteral("inactiveBadge")), nullptr);
    EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("touch_phone_missed")).isEmpty());
    tap(miss);
    ui::WindowDialog *asked = sheet(*stack, QStringLiteral("missDialog"));
    ASSERT_NE(asked, nullptr);
    // Answers without a value, which leaves the line missed, and frees the test to go on to the
    // tablet.
    asked->answer(std::nullopt);

    // On the tablet a line of the pane with a row opens that row's editor.
    ui::OrderPage *tablet = openPage(stack, true, {1280, 800});
    ASSERT_NE(tablet->order(), nullptr);
    auto *lines = tablet->findChild<QWidget *>(QStringLiteral("mailPane"))->findChild<QListWidget *>();
    // Finds the first line of the mail that at least one row came from. It stays at -1 if there is
    // none, and the assertion then stops the test before the list is asked for a missing entry.
    int withRow = -1;
    for (int line = 0; line < tablet->order()->read.lines.size() && withRow < 0; ++line)
        if (!engine::rowsOfLine(tablet->order()->read.lines[line], tablet->order()->rows).isEmpty())
            withRow = line;
    ASSERT_GE(withRow, 0);
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualItemRect(lines->item(withRow)).center());
    // The stack is now the tablet's, so a sheet left on the phone's page could not be found here
    // by mistake.
    EXPECT_NE(sheet(*stack, QStringLiteral("rowEditorSheet")), nullptr);
}

// The desktop order page over a real demo order: its keys, its row commands'
// messages and what the clerk sees in both themes and languages.
#include "ui/desk_order_view.h"
#include "ui/order_dialogs.h"
#include "ui/order_page.h"
#include "ui/theme.h"

#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class DeskOrderTest : public testsupport::StateScreenTest {
protected:
    // The base class goes first, since start() and the state used by the tests come from it.
    void SetUp() override
    {
        StateScreenTest::SetUp();
        start({});
    }
    void TearDown() override
    {
        // The theme belongs to the application, not to the test, so one left dark would carry over
        // to whatever runs next.
        ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
        StateScreenTest::TearDown();
    }

    // The demo mail with the most lines, opened on a desktop page.
    std::unique_ptr<ui::OrderPage> openPage()
    {
        mail::MailHeader entry;
        // Starting below zero lets even a mail without lines be chosen. Of several with equally
        // many, the first wins: 3, 5, 5 picks the second mail.
        qsizetype most = -1;
        for (const mail::MailHeader &header : state.allMails()) {
            const qsizetype lines = testsupport::runTask(state.readMail(header.id)).lines.size();
            if (lines > most) {
                most = lines;
                entry = header;
            }
        }
        auto page = std::make_unique<ui::OrderPage>(
            state, entry,
            ui::OrderPage::Host{.onClose = [] {}, .onStatus = [this](QString text) { m_status = std::move(text); }});
        // Waits up to 1000 * 10 ms for the order while the event loop runs. The page is returned
        // even if none came, so callers check order() first.
        for (int i = 0; i < 1000 && !page->order(); ++i)
            QTest::qWait(10);
        return page;
    }

    // The last status text the page reported. The page's callback writes here through this, so a
    // page must not outlive the test object.
    QString m_status;
};

}  // namespace

TEST_F(DeskOrderTest, KeysMoveTheSelectionAndCommandsWithoutOneSaySo)
{
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    ASSERT_GE(page->order()->rows.size(), 2);
    auto *desk = page->findChild<ui::DeskOrderView *>();
    ASSERT_NE(desk, nullptr);
    EXPECT_FALSE(desk->selected());

    desk->confirm();
    EXPECT_EQ(m_status, QStringLiteral("Διαλέξτε πρώτα μια γραμμή του πίνακα."));

    QTableView *table = desk->table();
    // With nothing selected, Up has no row to go to, while Down enters at the first.
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_FALSE(desk->selected());
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(desk->selected(), page->order()->rows[0].id);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(desk->selected(), page->order()->rows[1].id);

    // Delete keeps deleting at the selection's new place.
    const qsizetype count = page->order()->rows.size();
    // The second row is selected here. Deleting it moves the third into its place, or, if there
    // were only two, leaves the first. The id is read beforehand because the rows shift.
    const quint64 next = count > 2 ? page->order()->rows[2].id : page->order()->rows[0].id;
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(page->order()->rows.size(), count - 1);
    EXPECT_EQ(desk->selected(), next);
    // Ends only because each press removes a row, which needs the selection to move on to a
    // remaining one every time.
    while (!page->order()->rows.isEmpty())
        QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_FALSE(desk->selected());
    // The page itself is never shown in this test, so isVisible() would be false regardless.
    // isVisibleTo() asks whether the label would appear with it.
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("noRows"))->isVisibleTo(page.get()));
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("exportButton"))->isEnabled());
}

TEST_F(DeskOrderTest, AnAnswerForARowThatAReanalysisReplacedLandsNowhere)
{
    const std::unique_ptr<ui::OrderPage> page = openPage();
    ASSERT_NE(page->order(), nullptr);
    // The page counts as shown for Qt, but no window comes up on the screen.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    auto *desk = page->findChild<ui::DeskOrderView *>();
    QTest::keyClick(desk->table(), Qt::Key_Down);
    const engine::Row before = page->order()->rows[0];
    desk->changeQuantity();
    // changeQuantity() returns while its question is still open, so the event loop runs briefly
    // before the dialog is looked up.
    QTest::qWait(20);
    auto *dialog = page->findChild<ui::WindowDialog *>(QStringLiteral("askDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("askField"))->setText(QStringLiteral("7.5"));
    // The re-analysis gives the rows new identities while the dialog is open.
    for (engine::Row &row : page->order()->rows)
        row.id += 1000;
    dialog->answer(ui::dialogYes);
    QTest::qWait(20);
    // The first row is still in the same place but has another id, so the answer must be matched
    // by id and not by position.
    EXPECT_EQ(page->order()->rows[0].qty, before.qty);
    // The selection still holds the old id until the page hears of the change. No row has that id
    // any more, so it is dropped.
    state.notify();
    QTest::qWait(20);
    EXPECT_FALSE(desk->selected());

    // On a row still there, the answer lands on it.
    QTest::keyClick(desk->table(), Qt::Key_Down);
    desk->changeQuantity(engine::unitBoxes);
    QTest::qWait(20);
    // Looked up anew, since the earlier pointer belongs to the dialog already answered.
    dialog = page->findChild<ui::WindowDialog *>(QStringLiteral("askDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("askField"))->setText(QStringLiteral("7.5"));
    dialog->answer(ui::dialogYes);
    QTest::qWait(20);
    // Typed with a point, the quantity is kept with a decimal comma. The unit passed to
    // changeQuantity() is stored along with it.
    EXPECT_EQ(page->order()->rows[0].qty, QStringLiteral("7,5"));
    EXPECT_EQ(page->order()->rows[0].unit, engine::unitBoxes);
}

TEST_F(DeskOrderTest, ADemoOrderBesideItsMailInBothThemesAndLanguages)
{
    testsupport::inEachLanguageAndTheme([this](const QString &suffix) {
        // A new page for each pass, so it is built under that pass's language and theme. A failed
        // ASSERT leaves only this lambda, not the whole test.
        const std::unique_ptr<ui::OrderPage> page = openPage();
        ASSERT_NE(page->order(), nullptr);
        auto *desk = page->findChild<ui::DeskOrderView *>();
        QTest::keyClick(desk->table(), Qt::Key_Down);
        EXPECT_FALSE(testsupport::saveScreenshot(*page, QStringLiteral("desk_order_") + suffix, {1180, 760}).isEmpty());
    });
}

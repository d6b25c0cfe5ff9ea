// The desktop window with an order of a real catalog's long item names, as the
// clerk meets it on the two most common screens: everything of the order page
// within reach without sideways scrolling, the names readable, every control
// marked when it has the keyboard, and Tab going one fixed way.
#include "tests/support/cut_texts.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/desktop/desktop_window_fixture.h"
#include "tests/ui/desktop/long_names_order.h"
#include "ui/common/focus_ring_p.h"
#include "ui/desktop/mail_list.h"
#include "ui/order/desk_order_view.h"
#include "ui/order/desk_table_rules.h"
#include "ui/order/mail_pane.h"
#include "ui/order/order_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

class DesktopFitTest : public testsupport::DesktopWindowTest {
protected:
    void SetUp() override
    {
        DesktopWindowTest::SetUp();
        m_scan = testsupport::addLongNamesOrder(state);
    }

    ui::OrderPage *openOrder()
    {
        home().selectId(m_scan);
        EXPECT_TRUE(QTest::qWaitFor([this] { return home().orderPage() && home().orderPage()->order(); }, 10000));
        settle();
        return home().orderPage();
    }
    void showPane(bool shown)
    {
        app::Settings settings = state.settings();
        settings.emailPane = shown;
        testsupport::runTask(state.saveSettings(settings));
        settle();
        settle();
    }

    // The keyboard's focus belongs to the active window, which a window kept
    // off the screen never is.
    void activate()
    {
        home().setAttribute(Qt::WA_DontShowOnScreen, false);
        home().hide();
        home().show();
        QApplication::setActiveWindow(&home());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&home()));
    }

    QString m_scan;
};

// What the table shows of each name, as its cells cut it.
QStringList shownNames(const QTableView &table, const app::Order &order)
{
    const int column = int(ui::columnOf(ui::deskColumns(true), ui::DeskColumnKind::name));
    const int room = table.columnWidth(column) - 2 * ui::cellPadding;
    QStringList shown;
    for (const engine::Row &row : order.rows)
        shown << table.fontMetrics().elidedText(row.name, Qt::ElideRight, room);
    return shown;
}

}  // namespace

TEST_F(DesktopFitTest, AtBothCommonSizesTheOrderStandsWholeWithThePaneShownOrHidden)
{
    ui::OrderPage *page = openOrder();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->order()->rows.size(), 4);
    auto *desk = page->findChild<ui::DeskOrderView *>();
    for (const QSize size : {QSize(1440, 900), QSize(1366, 768)}) {
        home().resize(size);
        for (const bool pane : {true, false}) {
            showPane(pane);
            testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
                settle();
                const QString shot = QStringLiteral("desktop_fit_%1x%2_%3_%4")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(pane ? QStringLiteral("pane") : QStringLiteral("nopane"), suffix);
                testsupport::expectShownWhole(home(), *page, shot, size);
                // Nothing scrolls sideways, and every control stands within the page.
                EXPECT_EQ(desk->findChild<QScrollArea *>()->horizontalScrollBar()->maximum(), 0) << shot.toStdString();
                EXPECT_EQ(desk->table()->horizontalScrollBar()->maximum(), 0) << shot.toStdString();
                for (const QWidget *control : page->findChildren<QWidget *>()) {
                    if (!control->isVisibleTo(page) || !(control->focusPolicy() & Qt::TabFocus))
                        continue;
                    const QRect at(control->mapTo(page, QPoint(0, 0)), control->size());
                    EXPECT_TRUE(at.left() >= 0 && at.right() < page->width())
                        << shot.toStdString() << ": " << control->objectName().toStdString();
                }
                // At the first size each name shows its first 28 characters at the least.
                if (size == QSize(1440, 900)) {
                    const QStringList shown = shownNames(*desk->table(), *page->order());
                    for (qsizetype i = 0; i < shown.size(); ++i)
                        EXPECT_GE(shown[i].indexOf(u'…') < 0 ? shown[i].size() : shown[i].indexOf(u'…'),
                                  std::min<qsizetype>(ui::nameCharactersKept, page->order()->rows[i].name.size()))
                            << shot.toStdString() << ": " << shown[i].toStdString();
                }
            });
        }
    }
    // The pane is shown at the first size, narrowed, and may fold on the smaller screen.
    home().resize(1440, 900);
    showPane(true);
    EXPECT_TRUE(page->findChild<ui::MailPane *>()->isVisible());
}

TEST_F(DesktopFitTest, EveryControlShowsItsFocusInBothThemes)
{
    activate();
    ui::OrderPage *page = openOrder();
    ASSERT_NE(page, nullptr);
    for (const ui::Brightness brightness : {ui::Brightness::light, ui::Brightness::dark}) {
        ui::applyTheme(ui::appTheme(brightness, true));
        settle();
        // The rings come and go with the focus: held by pointers that learn of it.
        QList<QPointer<QWidget>> controls;
        for (QWidget *widget : home().findChildren<QWidget *>())
            controls << widget;
        for (QWidget *control : std::as_const(controls)) {
            if (!control || !control->isVisible() || !control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus)
                || control->visibleRegion().isEmpty())
                continue;
            const QRect area(control->mapTo(&home(), QPoint(0, 0)), control->size());
            home().setFocus(Qt::OtherFocusReason);
            const QImage without = home().grab(area).toImage();
            control->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), control) << control->objectName().toStdString();
            const QImage with = home().grab(area).toImage();
            EXPECT_NE(with, without) << "no focus mark on " << control->objectName().toStdString() << " ("
                                     << control->metaObject()->className() << ")";
        }
    }
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    // The ring of a focused button follows it; a field keeps its own border.
    QWidget *exportButton = page->findChild<QWidget *>(QStringLiteral("exportButton"));
    exportButton->setFocus(Qt::TabFocusReason);
    ASSERT_NE(ui::focusRingOf(exportButton), nullptr);
    EXPECT_EQ(ui::focusRingOf(exportButton)->geometry(), exportButton->rect());
    page->findChild<QWidget *>(QStringLiteral("orderNoField"))->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ui::focusRingOf(exportButton), nullptr);
}

TEST_F(DesktopFitTest, TabGoesFromTheTableThroughTheOrderToTheMailListTheSameAfterRebuilds)
{
    activate();
    ui::OrderPage *page = openOrder();
    ASSERT_NE(page, nullptr);
    auto *desk = page->findChild<ui::DeskOrderView *>();
    const auto walk = [&] {
        QStringList visited;
        desk->table()->setFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 40 && QApplication::focusWidget() != home().mailList(); ++presses) {
            QWidget *now = QApplication::focusWidget();
            visited << (now->objectName().isEmpty() ? now->property("greek").toString() : now->objectName());
            QTest::keyClick(now, Qt::Key_Tab);
        }
        return visited;
    };
    QStringList expected{
        QStringLiteral("deskTable"),     QStringLiteral("Αλλαγή είδους"), QStringLiteral("Ποσότητα"),
        QStringLiteral("ΤΕΜ / ΚΙΒ"),     QStringLiteral("Σωστό"),         QStringLiteral("moreButton"),
        QStringLiteral("exportButton"),  QStringLiteral("pylonButton"),   QStringLiteral("deleteScanButton"),
        QStringLiteral("customerField"), QStringLiteral("orderNoField"),  QStringLiteral("deliveryChip"),
        QStringLiteral("historyChip"),   QStringLiteral("paneChip"),      QStringLiteral("mailLines")};
    // Without a customer the history has nothing to show: Tab passes it by.
    ASSERT_FALSE(page->order()->customer);
    expected.removeOne(QStringLiteral("historyChip"));
    EXPECT_EQ(walk(), expected);
    // Rebuilt by a notice, by the pane shown again, by an edit: the same way.
    showPane(false);
    showPane(true);
    page->order()->rows.removeLast();
    state.touch();
    settle();
    EXPECT_EQ(walk(), expected);
}

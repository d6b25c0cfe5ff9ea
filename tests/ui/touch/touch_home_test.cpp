// The phone and tablet homes over the demo inbox: the tiles, the figures and
// the bars; opening an entry in each layout; the selection across a change of
// layout and a deleted scan; the pull to refresh; the new-order sheet and the
// dialog of photo reading; and what the clerk sees at each size.
#include "ui/home_page.h"

#include "tests/support/cut_texts.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_source.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/page_stack.h"
#include "ui/common/snack_host.h"
#include "ui/common/window_dialog.h"
#include "ui/desktop/key_figures.h"
#include "ui/order/order_page.h"
#include "ui/touch/new_order_ways_p.h"
#include "ui/touch/phone_home.h"
#include "ui/touch/tablet_home.h"
#include "ui/touch/touch_home.h"
#include "ui/touch/touch_home_parts_p.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Holds one home page inside a page stack, built on the first call of page() and resized by later
// calls. Tests change the layout by asking for another size, so filter, search and selection live
// on in the same page.
class TouchHomeTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override
    {
        // The base class prepares the state before start uses it. The variable is in the
        // environment just while start runs, so it does not leak into other tests of the same
        // process.
        StateScreenTest::SetUp();
        qputenv("BREVANTO_MOBILE", "1");
        start({});
        qunsetenv("BREVANTO_MOBILE");
    }
    void TearDown() override
    {
        // The page was built on the state, so the stack and its page go before the base class
        // tears down its own part.
        m_stack.reset();
        StateScreenTest::TearDown();
    }

    // Returns the home at the given size, with the layout for that size already in place.
    // References and pointers taken from an earlier call still belong to the same page.
    ui::HomePage &page(QSize size)
    {
        if (!m_stack) {
            m_page = new ui::HomePage(state);
            m_stack = std::make_unique<ui::PageStack>(m_page);
            // The widget counts as shown, so it is laid out and can receive mouse events, but no
            // window appears on the display.
            m_stack->setAttribute(Qt::WA_DontShowOnScreen);
            m_stack->resize(size);
            m_stack->show();
            // The home starts on a splash view, and the layouts can be used once it is gone. This
            // is an EXPECT because an ASSERT needs a function that returns void.
            EXPECT_TRUE(QTest::qWaitFor([this] { return m_page->view() != ui::HomeView::splash; }, 4000));
        }
        m_stack->resize(size);
        // Handles the events the resize has queued, so callers can check the view straight after
        // this returns.
        QCoreApplication::processEvents();
        return *m_page;
    }
    void settle() { testsupport::settle(state); }
    // The dialog shown over the window, if any.
    ui::WindowDialog *dialog(const char *name) const
    {
        // Finds the dialog by its object name and gives null when there is none, which tests also
        // use to prove that no dialog opened.
        return m_stack->findChild<ui::WindowDialog *>(QLatin1String(name));
    }
    void shoot(const QString &name, QSize size)
    {
        EXPECT_FALSE(testsupport::saveScreenshot(*m_stack, name, size).isEmpty()) << name.toStdString();
    }

    ui::HomePage *m_page = nullptr;
    std::unique_ptr<ui::PageStack> m_stack;
};

// Lists the ids in the order the grid holds its tiles, so a comparison with the visible entries
// also checks their order.
QStringList tileIds(const ui::TileGrid &grid)
{
    QStringList ids;
    for (const ui::MailTile *tile : grid.tiles())
        ids << tile->entry().id;
    return ids;
}

}  // namespace

TEST_F(TouchHomeTest, ThePhoneListsTheOrdersAndPushesTheOrderPage)
{
    ui::HomePage &home = page({390, 844});
    ASSERT_EQ(home.view(), ui::HomeView::phone);
    ui::PhoneHome *phone = home.phone();
    const QList<mail::MailHeader> orders = home.touch()->visible();
    ASSERT_FALSE(orders.isEmpty());
    // The grid must show what the shared touch home calls visible, in the same order; the check
    // that the list is not empty keeps two empty lists from passing.
    ASSERT_EQ(tileIds(*phone->tiles()), testsupport::idsOf(orders));
    EXPECT_EQ(phone->findChild<QLabel *>(QStringLiteral("figureValue0"))->text(),
              QString::number(home.touch()->toSend()));
    EXPECT_EQ(phone->findChild<QLabel *>(QStringLiteral("figureLabel2"))->text(), QStringLiteral("αυτόματα"));

    // The sent filter with nothing sent says so.
    phone->findChild<QPushButton *>(QStringLiteral("chip2"))->click();
    EXPECT_TRUE(phone->tiles()->tiles().isEmpty());
    EXPECT_EQ(phone->findChild<QLabel *>(QStringLiteral("listEmpty"))->text(),
              QStringLiteral("Δεν έχει σταλεί ακόμα καμία παραγγελία."));
    phone->findChild<QPushButton *>(QStringLiteral("chip0"))->click();

    // A tap pushes the phone's order page; the home keeps its filter and search.
    home.touch()->setSearch(orders[0].subject);
    const QList<ui::MailTile *> tiles = phone->tiles()->tiles();
    ASSERT_FALSE(tiles.isEmpty());
    QTest::mouseClick(tiles.front(), Qt::LeftButton);
    // Depth 2 is the home plus the order page on top of it.
    ASSERT_EQ(m_stack->depth(), 2);
    auto *orderPage = qobject_cast<ui::OrderPage *>(m_stack->currentWidget());
    ASSERT_NE(orderPage, nullptr);
    // The page is there at once, but its order arrives later and is null until then.
    ASSERT_TRUE(QTest::qWaitFor([orderPage] { return orderPage->order() != nullptr; }, 10000));
    EXPECT_EQ(orderPage->layoutKind(), ui::OrderLayout::phone);
    m_stack->pop(orderPage);
    // The search is checked both in the shared state and in the text field, as either could be
    // lost without the other.
    EXPECT_EQ(home.touch()->search(), orders[0].subject);
    EXPECT_EQ(phone->findChild<QLineEdit *>(QStringLiteral("homeSearch"))->text(), orders[0].subject);
}

TEST_F(TouchHomeTest, ThePhoneOrderPageGoesBackByItsButtonEscapeAndAltLeft)
{
    ui::HomePage &home = page({390, 844});
    ui::PhoneHome *phone = home.phone();
    // The keys reach the active window, which one kept off the screen never is.
    m_stack->setAttribute(Qt::WA_DontShowOnScreen, false);
    // The attribute takes effect when a window is shown, so a stack already shown has to be hidden
    // and shown again.
    m_stack->hide();
    m_stack->show();
    QApplication::setActiveWindow(m_stack.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_stack.get()));
    // The button is looked up in the page, while the two keys go to whichever widget has the
    // focus, as a real key press would.
    const std::function<void(ui::OrderPage &)> ways[] = {
        [](ui::OrderPage &page) { page.findChild<QPushButton *>(QStringLiteral("orderBack"))->click(); },
        [](ui::OrderPage &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
        [](ui::OrderPage &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier); },
    };
    for (const auto &goBack : ways) {
        // The address difference is the index of the way, 0 to 2, so a failure names the way that
        // caused it.
        SCOPED_TRACE(&goBack - ways);
        QTest::mouseClick(phone->tiles()->tiles().front(), Qt::LeftButton);
        auto *orderPage = qobject_cast<ui::OrderPage *>(m_stack->currentWidget());
        ASSERT_NE(orderPage, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([orderPage] { return orderPage->order() != nullptr; }, 10000));
        // This pointer turns null when the page is destroyed. The last wait of the loop uses it to
        // prove that going back also frees the page and does not just uncover the home.
        const QPointer<ui::OrderPage> shown(orderPage);
        // The page takes the keys as it shows.
        ASSERT_TRUE(QTest::qWaitFor([orderPage] { return orderPage->isAncestorOf(QApplication::focusWidget()); }));
        goBack(*orderPage);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_stack->depth() == 1; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }));
    }
}

// Takes one selection from the full tablet width through the phone layout and back, then clears
// it.
TEST_F(TouchHomeTest, TheTabletWorksOnTheSelectedEntryInItsPaneAndKeepsItAcrossLayouts)
{
    ui::HomePage &home = page({1280, 800});
    ASSERT_EQ(home.view(), ui::HomeView::tablet);
    ui::TabletHome *tablet = home.tablet();
    ASSERT_EQ(tablet->cards().size(), 4);
    EXPECT_EQ(tablet->cards()[2]->figure().value, QStringLiteral("0"));  // no order open
    const int toSend = home.touch()->toSend();
    // A count above zero is needed first, since the badge is expected to be visible and to show
    // that number.
    ASSERT_GT(toSend, 0);
    EXPECT_EQ(tablet->ordersItem()->badge()->text(), QString::number(toSend));
    EXPECT_FALSE(tablet->ordersItem()->badge()->isHidden());

    QTest::mouseClick(tablet->tiles()->tiles().front(), Qt::LeftButton);
    ASSERT_NE(tablet->orderPage(), nullptr);
    // The order opens in the tablet's pane, so nothing is pushed and the depth stays at 1.
    EXPECT_EQ(m_stack->depth(), 1);
    const QString selected = home.touch()->selected()->id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tablet->orderPage()->order() != nullptr; }, 10000));
    EXPECT_EQ(tablet->orderPage()->layoutKind(), ui::OrderLayout::tablet);
    settle();
    // The third card follows the open order: it was 0 before the tap and now equals that order's
    // own count of lines to check.
    EXPECT_EQ(tablet->cards()[2]->figure().value, QString::number(tablet->orderPage()->order()->toCheck()));

    // Below 900 the phone shows, with the same filter and selection; back again, the same pane.
    home.touch()->setFilter(ui::ListFilter::all);
    // 899 and 900 are the two sides of the limit. The filter was changed just before, so finding
    // it again on the phone shows that both layouts share one state.
    page({899, 800});
    EXPECT_EQ(home.view(), ui::HomeView::phone);
    EXPECT_EQ(home.touch()->filter(), ui::ListFilter::all);
    page({900, 800});
    EXPECT_EQ(home.view(), ui::HomeView::tablet);
    EXPECT_EQ(home.touch()->selected()->id, selected);
    EXPECT_NE(tablet->orderPage(), nullptr);

    // Closing the order page empties the pane.
    home.touch()->select(std::nullopt);
    EXPECT_EQ(tablet->orderPage(), nullptr);
}

// The same call is made in both layouts: on the tablet the new scan becomes the selection, on the
// phone its order page is pushed.
TEST_F(TouchHomeTest, SharedItemsOpenTheirFirstScanInTheLayoutShown)
{
    ui::HomePage &home = page({1280, 800});
    // Two texts shared together make two scans, but a single one is opened. The call is a task and
    // has to be run to its end before the results can be read.
    testsupport::runTask(home.received({{QStringLiteral("text"), QStringLiteral("ουζο 2"), QString()},
                                        {QStringLiteral("text"), QStringLiteral("τσιπουρο 3"), QString()}}));
    EXPECT_EQ(state.scans().size(), 2);
    ASSERT_TRUE(home.touch()->selected());
    EXPECT_TRUE(app::AppState::isScan(home.touch()->selected()->id));

    page({390, 844});
    testsupport::runTask(home.received({{QStringLiteral("text"), QStringLiteral("μπίρα 4"), QString()}}));
    EXPECT_EQ(m_stack->depth(), 2);
    EXPECT_NE(qobject_cast<ui::OrderPage *>(m_stack->currentWidget()), nullptr);
}

TEST_F(TouchHomeTest, ALongPressDeletesAScanAndAFailedDeletionIsShown)
{
    // The scan is added before the page exists, so the home finds it in its first list.
    const QString id = testsupport::runTask(state.addText(QStringLiteral("ούζο 2")));
    ui::HomePage &home = page({1280, 800});
    home.touch()->openId(id);
    ASSERT_EQ(home.touch()->selected()->id, id);
    ui::TabletHome *tablet = home.tablet();
    // Looks the tile up afresh at each use and returns null when the entry has gone. A kept tile
    // pointer could be stale after the grid is rebuilt.
    const auto tileOf = [tablet](const QString &wanted) -> ui::MailTile * {
        for (ui::MailTile *tile : tablet->tiles()->tiles())
            if (tile->entry().id == wanted)
                return tile;
        return nullptr;
    };
    // A mail asks nothing.
    ui::MailTile *mailTile = nullptr;
    for (ui::MailTile *tile : tablet->tiles()->tiles())
        if (!app::AppState::isScan(tile->entry().id))
            mailTile = tile;
    ASSERT_NE(mailTile, nullptr);
    // The signal is raised directly, which leaves out the holding time; the press on the scan
    // further down goes through the real timing.
    emit mailTile->longPressed();
    EXPECT_EQ(dialog("deleteScanDialog"), nullptr);

    ASSERT_NE(tileOf(id), nullptr);
    // The button stays down until the dialog appears, so it is the hold that opens it. The release
    // comes afterwards and must not act as a tap.
    QTest::mousePress(tileOf(id), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog("deleteScanDialog") != nullptr; }, 2000));
    QTest::mouseRelease(tileOf(id), Qt::LeftButton);
    EXPECT_EQ(home.touch()->selected()->id, id);  // the press was no tap
    shoot(QStringLiteral("tablet_delete_scan"), {1280, 800});
    dialog("deleteScanDialog")->answer(ui::dialogYes);
    // The deletion finishes some time after the answer, so the test waits for the tile to go
    // before it checks that the selection and the pane are empty as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tileOf(id) == nullptr; }, 3000));
    EXPECT_FALSE(home.touch()->selected());
    EXPECT_EQ(tablet->orderPage(), nullptr);

    // A scan that cannot be removed: the failure is said.
    const QString other = testsupport::runTask(state.addText(QStringLiteral("μπίρα 3")));
    // This scan is added while the page is already open, so its tile exists only after the list
    // has caught up.
    settle();
    ASSERT_NE(tileOf(other), nullptr);
    emit tileOf(other)->longPressed();
    ASSERT_NE(dialog("deleteScanDialog"), nullptr);
    // A file in the place of the scans' folder: nothing there can be removed.
    const QString folder = m_dir.filePath(QStringLiteral("scans"));
    // The folder goes while the question is still open, so the answer meets a failure that was not
    // there when the dialog was shown.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialog("deleteScanDialog")->answer(ui::dialogYes);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ui::shownSnack(m_page).isEmpty(); }, 3000));
    // Just the start of the message is compared, as what follows the colon gives the cause. The
    // full text is printed if the check fails.
    EXPECT_TRUE(ui::shownSnack(m_page).startsWith(QStringLiteral("Δεν σβήστηκε η σάρωση: ")))
        << ui::shownSnack(m_page).toStdString();
}

TEST_F(TouchHomeTest, PullingTheListRefreshesThroughTheStatesOneRefresh)
{
    testsupport::SourceScript script;
    // The answer takes 80 milliseconds, which keeps the refresh running long enough for the second
    // pull to fall inside it.
    script.answers = {{{}, {}, std::chrono::milliseconds(80)}};
    useScriptedMail(script);
    // Counts the listings made so far, so the check below measures what the pulls add, whatever
    // went before.
    const int before = script.lists;

    ui::HomePage &home = page({390, 844});
    ui::PullScrollArea *scroll = home.phone()->scroll();
    QTest::mousePress(scroll->viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    // The drag ends 5 pixels beyond the pull distance, just past the point where letting go starts
    // a refresh.
    QTest::mouseMove(scroll->viewport(), QPoint(100, 20 + ui::pullDistance + 5));
    QTest::mouseRelease(scroll->viewport(), Qt::LeftButton, {}, QPoint(100, 20 + ui::pullDistance + 5));
    EXPECT_TRUE(scroll->refreshing());
    scroll->pull();  // while one runs: nothing more
    ASSERT_TRUE(QTest::qWaitFor([scroll] { return !scroll->refreshing(); }, 3000));
    // Two pulls add a single listing, and no two listings ever overlapped: the second pull was
    // dropped, not queued.
    EXPECT_EQ(script.lists, before + 1);
    EXPECT_EQ(script.mostListingAtOnce, 1);
    settle();
    // Without mails, no text under the chips on the phone's orders filter says more than it should.
    EXPECT_EQ(home.phone()->findChild<QLabel *>(QStringLiteral("listEmpty"))->text(),
              QStringLiteral("Καμία παραγγελία"));
}

TEST_F(TouchHomeTest, TheSheetOffersTheWaysAndPhotosAskForReadingFirst)
{
    ui::HomePage &home = page({390, 844});
    QPushButton *plus = home.phone()->newOrder();
    // The body runs again for each language and theme, so every round must close its own dialog
    // before the next one opens another.
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        settle();
        plus->click();
        ui::WindowDialog *sheet = dialog("newOrderSheet");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->findChildren<QWidget *>(QStringLiteral("sheetEntry")).size(), 7);
        // The sheet moves into place after it opens, and its position is final only once it has
        // risen.
        testsupport::waitUntilRisen(sheet);
        // QRect::bottom() is the last row inside the rectangle, so a card that touches the lower
        // edge of an 844-pixel window ends at 843.
        EXPECT_EQ(sheet->card()->geometry().bottom(), m_stack->height() - 1);
        shoot(QStringLiteral("phone_new_order_sheet_") + suffix, {390, 844});
        // Dismissed: nothing runs.
        ASSERT_TRUE(testsupport::answered(sheet, [sheet] { sheet->answer(std::nullopt); }));
        EXPECT_FALSE(home.touch()->ways().busy());
        EXPECT_EQ(dialog("newOrderSheet"), nullptr);
    });
    // The camera with reading off: the dialog, never the camera.
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        settle();
        // Runs the way directly, without the sheet. The task is over while the dialog still waits
        // for its answer, so nothing is blocked by it.
        testsupport::runTask(home.touch()->ways().run(ui::OrderWay::camera));
        ui::WindowDialog *reading = dialog("aiReadingDialog");
        ASSERT_NE(reading, nullptr);
        EXPECT_TRUE(ui::shownSnack(m_page).isEmpty());
        shoot(QStringLiteral("touch_ai_reading_") + suffix, {390, 844});
        ASSERT_TRUE(testsupport::answered(reading, [reading] { reading->answer(ui::dialogNo); }));
    });
    // On the tablet too, the chosen entry's way runs and the plus waits for it.
    page({1280, 800});
    // The clipboard is filled before the sheet opens, as the way behind the last entry has to end
    // in a scan without asking for more.
    QApplication::clipboard()->setText(QStringLiteral("  ούζο 2"));
    home.tablet()->newOrder()->click();
    ui::WindowDialog *sheet = dialog("newOrderSheet");
    ASSERT_NE(sheet, nullptr);
    testsupport::waitUntilRisen(sheet);
    shoot(QStringLiteral("tablet_new_order_sheet_el_light"), {1280, 800});
    const QList<QWidget *> entries = sheet->findChildren<QWidget *>(QStringLiteral("sheetEntry"));
    // The plus as each change of the ways leaves it.
    QList<bool> plusEnabled;
    // The handler writes to a list that lives in this test, so it is disconnected at the end,
    // before the list goes out of scope and while the page still exists.
    const QMetaObject::Connection watching =
        QObject::connect(&home.touch()->ways(), &ui::NewOrderWays::busyChanged, m_page,
                         [&] { plusEnabled << home.tablet()->newOrder()->isEnabled(); });
    QTest::mouseClick(entries.back(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.touch()->selected().has_value(); }, 3000));
    EXPECT_TRUE(app::AppState::isScan(home.touch()->selected()->id));
    EXPECT_NE(home.tablet()->orderPage(), nullptr);
    // Exactly two changes are expected: the plus is off when the way starts and on again when it
    // ends.
    EXPECT_EQ(plusEnabled, (QList<bool>{false, true}));
    QObject::disconnect(watching);
}

TEST_F(TouchHomeTest, TheHomesAtEachSizeInBothThemesAndLanguages)
{
    // Adds a scan of two lines, so the pictures show a scan among the mails; the same scan is
    // opened for the last two.
    const QString id = testsupport::runTask(state.addText(QStringLiteral("ούζο 2\nμπίρα 3")));
    ui::HomePage &home = page({390, 844});
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        settle();
        shoot(QStringLiteral("phone_home_") + suffix, {390, 844});
        page({1280, 800});
        settle();
        shoot(QStringLiteral("tablet_home_") + suffix, {1280, 800});
        // Back to the phone's size, so that the next round starts from the same layout as the
        // first.
        page({390, 844});
    });
    // 599 and 600 lie on either side of the width where the tiles go from one column to two, both
    // still in the phone layout.
    page({599, 844});
    settle();
    shoot(QStringLiteral("phone_home_599"), {599, 844});
    page({600, 844});
    settle();
    shoot(QStringLiteral("phone_home_600"), {600, 844});
    // 900 is the narrowest width that still gives the tablet, so the open order has the least room
    // here.
    page({900, 800});
    home.touch()->openId(id);
    // The page is checked before its order is asked for, as the pane may still be empty when the
    // wait begins.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return home.tablet()->orderPage() && home.tablet()->orderPage()->order(); }, 10000));
    settle();
    shoot(QStringLiteral("tablet_home_900_order"), {900, 800});
    page({1280, 800});
    settle();
    shoot(QStringLiteral("tablet_home_order"), {1280, 800});
}

// Keeps one order open while the window changes width, and checks that nothing is rebuilt, cut off
// or pushed outside its pane.
TEST_F(TouchHomeTest, TheOpenOrderFitsItsPaneAtEachTabletWidth)
{
    // Pylon set up, so that the order's bottom bar is at its widest.
    app::Settings settings = state.settings();
    settings.pylon = {{QStringLiteral("pylon_url"), QStringLiteral("https://erp.example")},
                      {QStringLiteral("pylon_apicode"), QStringLiteral("K1")},
                      {QStringLiteral("pylon_user"), QStringLiteral("clerk")}};
    // Saved before the page is built, so the order page finds the settings in place when it opens.
    testsupport::runTask(state.saveSettings(settings));
    const mail::MailHeader entry = longestMail();
    ui::HomePage &home = page({1280, 800});
    home.touch()->openId(entry.id);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return home.tablet()->orderPage() && home.tablet()->orderPage()->order(); }, 10000));
    ui::OrderPage *order = home.tablet()->orderPage();
    // Holding the order keeps it alive for the whole test, so comparing pointers later proves that
    // it is the same object and not a new one at a reused address.
    const std::shared_ptr<app::Order> opened = order->order();
    auto *add = order->findChild<QPushButton *>(QStringLiteral("addRowButton"));
    // Gives the focus to a button inside the order page, as a mark that would be lost if a change
    // of width rebuilt the page.
    add->setFocus();

    struct Case {
        int width;
        bool mailPane;
    };
    // The mail pane is expected at 1280 but not at 900 or 1024.
    const Case cases[] = {{900, false}, {1024, false}, {1280, true}};
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        for (const Case &c : cases) {
            page({c.width, 800});
            settle();
            const QString at = QString::number(c.width) + u'_' + suffix;
            // The same page and order, focus where it was: the width only shows what fits.
            ASSERT_EQ(home.tablet()->orderPage(), order) << at.toStdString();
            EXPECT_EQ(home.touch()->selected()->id, entry.id);
            EXPECT_EQ(state.currentOrder(), opened);
            EXPECT_EQ(order->layoutKind(), ui::OrderLayout::tablet);
            // A widget's focusWidget() remembers the focus even when its window is not active, so
            // this works with a window kept off the screen.
            EXPECT_EQ(order->focusWidget(), add) << at.toStdString();
            // The cards a refresh made anew take their width from the layouts' next turn.
            QStringList cut;
            (void)QTest::qWaitFor([&] { return (cut = testsupport::cutTexts(*m_stack)).isEmpty(); }, 2000);
            EXPECT_TRUE(cut.isEmpty()) << at.toStdString() << ": " << cut.join(u" | ").toStdString();
            // The page's geometry is in its parent's coordinates, so it is compared with the
            // parent's own rectangle.
            EXPECT_TRUE(order->parentWidget()->rect().contains(order->geometry())) << at.toStdString();
            auto *mailPane = order->findChild<QWidget *>(QStringLiteral("mailPane"));
            // Visibility is asked relative to the order page, so the answer does not depend on
            // whether its ancestors are shown.
            ASSERT_EQ(mailPane->isVisibleTo(order), c.mailPane) << at.toStdString();
            if (c.mailPane) {
                EXPECT_TRUE(
                    m_stack->rect().contains(QRect(mailPane->mapTo(m_stack.get(), QPoint(0, 0)), mailPane->size())))
                    << at.toStdString();
            }
            shoot(QStringLiteral("tablet_order_") + at, {c.width, 800});
        }
    });
}

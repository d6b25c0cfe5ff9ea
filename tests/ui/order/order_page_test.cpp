#include "ui/order/order_page.h"

#include "engine/catalog.h"
#include "platform/background.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/elided_label.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

namespace {

using testsupport::runTask;

class OrderPageTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        start({});
    }

    std::shared_ptr<app::Order> readyOrder() const
    {
        auto order = std::make_shared<app::Order>();
        order->header = {QStringLiteral("m7"), QStringLiteral("a@b.gr"), QStringLiteral("<b>x</b>"), {}, {}, false};
        order->read.fromEmail = order->header.fromEmail;
        order->read.fromName = order->header.fromName;
        return order;
    }

    // The demo catalog's inactive item and its active alternative.
    std::pair<const engine::Item *, const engine::Item *> inactiveWithAlternative() const
    {
        for (const engine::Item &item : state.catalog()->search(QString(), 1000, false)) {
            if (!item.active()) {
                if (const engine::Item *alternative = state.catalog()->activeAlternative(item.code()))
                    return {state.catalog()->byCode(item.code()), alternative};
            }
        }
        return {nullptr, nullptr};
    }
};

}  // namespace

TEST_F(OrderPageTest, AReadyOrderShowsAtOnceAndGoesWithThePage)
{
    const std::shared_ptr<app::Order> order = readyOrder();
    {
        ui::OrderPage page(state, order->header, {.order = order});
        EXPECT_EQ(page.layoutKind(), ui::OrderLayout::phone);
        EXPECT_EQ(state.currentOrder(), order);
        // Outside text is shown as written.
        const auto *title = page.findChild<ui::ElidedLabel *>(QStringLiteral("orderTitle"));
        EXPECT_EQ(title->text(), QStringLiteral("<b>x</b>"));
        // Pylon is not offered without its settings; the customer's history is; a mail is no scan.
        EXPECT_FALSE(page.findChild<QPushButton *>(QStringLiteral("pylonButton"))->isVisibleTo(&page));
        EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("historyChip"))->isVisibleTo(&page));
        EXPECT_FALSE(page.findChild<QPushButton *>(QStringLiteral("deleteScanButton"))->isVisibleTo(&page));
    }
    EXPECT_EQ(state.currentOrder(), nullptr);
    // A page whose order is no longer the open one leaves the open one alone.
    const auto other = std::make_shared<app::Order>();
    {
        ui::OrderPage page(state, order->header, {.order = order});
        state.setCurrentOrder(other);
    }
    EXPECT_EQ(state.currentOrder(), other);
}

TEST_F(OrderPageTest, PylonIsOfferedOnceItsSettingsAreComplete)
{
    const std::shared_ptr<app::Order> order = readyOrder();
    app::Settings settings = state.settings();
    settings.pylon = {{QStringLiteral("pylon_url"), QStringLiteral("https://erp.example.gr")},
                      {QStringLiteral("pylon_apicode"), QStringLiteral("api")},
                      {QStringLiteral("pylon_user"), QStringLiteral("grafeio")}};
    runTask(state.saveSettings(settings));
    ui::OrderPage page(state, order->header, {.order = order});
    EXPECT_TRUE(page.findChild<QPushButton *>(QStringLiteral("pylonButton"))->isVisibleTo(&page));
}

TEST_F(OrderPageTest, AnOrderThatArrivesAfterItsPageWentIsDropped)
{
    const mail::MailHeader entry = state.allMails().value(0);
    ASSERT_FALSE(entry.id.isEmpty());
    // A catalog load under way holds the opening: the page waits, whatever the
    // speed of the analysis after it.
    platform::runInBackground(state.loadCatalog());
    auto *page = new ui::OrderPage(state, entry, {.onClose = [] {}});
    EXPECT_EQ(page->layoutKind(), ui::OrderLayout::waiting);
    delete page;
    // The opening ends after the page went: the catalog in, its mail read (the
    // entry counts as opened from then on) and the analysis it then hands to a
    // worker handed back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.readIds().contains(entry.id); }, 10000));
    QThreadPool::globalInstance()->waitForDone();
    testsupport::turnEventLoop();
    EXPECT_EQ(state.currentOrder(), nullptr);
    // Opened to its end, the order becomes the open one.
    ui::OrderPage shown(state, entry, {.onClose = [] {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.order() != nullptr; }, 10000));
    EXPECT_EQ(shown.layoutKind(), ui::OrderLayout::desktop);
    EXPECT_EQ(state.currentOrder(), shown.order());
}

TEST_F(OrderPageTest, TheInactiveBadgeLinksToTheActiveAlternative)
{
    const auto [inactive, alternative] = inactiveWithAlternative();
    ASSERT_NE(inactive, nullptr);
    const std::shared_ptr<app::Order> order = readyOrder();
    engine::Row row;
    row.id = 1;
    row.src = QStringLiteral("1 κιβ ") + inactive->name();
    row.code = inactive->code();
    row.name = inactive->name();
    row.score = 80;
    order->rows = {row};
    ui::OrderPage page(state, order->header, {.order = order});
    QWidget *badge = page.inactiveBadge(order->rows.front(), &page);
    auto *link = badge->findChild<QPushButton *>(QStringLiteral("alternativeLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("→ ") + alternative->name());
    link->click();
    EXPECT_EQ(order->rows.front().code, alternative->code());
    EXPECT_EQ(order->rows.front().score, 100);
    EXPECT_EQ(order->rows.front().how, engine::how::correction);

    // Without an alternative only the pill shows.
    engine::Row plain = row;
    plain.code = QStringLiteral("NO-SUCH-CODE");
    EXPECT_EQ(page.inactiveBadge(plain, &page)->findChild<QPushButton *>(), nullptr);
}

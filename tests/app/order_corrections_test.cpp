/*
 * Follows the corrections a clerk makes to an order, from the call on the state to what is stored.
 * Each fixture test starts a demo state, applies a correction, and then looks at the state's
 * answer, the stored JSON document or both. The small builders make rows and orders with just the
 * fields a case needs, so the demo catalog and customer list decide the rest. The limit on marked
 * texts is tested on NotItems directly, without a state.
 */
#include "app/catalog/not_items.h"
#include "engine/learned_store_json.h"
#include "engine/text_keys.h"

#include "tests/app/app_state_fixture.h"

using namespace app;
using testsupport::runTask;

namespace {

// Two boxes is the default, so a test that names only a code gets totals that depend on the
// catalog's pieces per box.
engine::Row rowOf(const QString &code, const QString &qty = QStringLiteral("2"),
                  const QString &unit = engine::unitBoxes)
{
    engine::Row row;
    row.code = code;
    row.qty = qty;
    row.unit = unit;
    return row;
}

Order orderFrom(const QString &address, std::optional<engine::Customer> customer)
{
    Order order;
    order.read.fromEmail = address;
    order.customer = std::move(customer);
    return order;
}

// The code is one the demo customer list holds, which the tax number test relies on.
const engine::Customer cafe{QStringLiteral("30.0125"), QStringLiteral("Cafe Demo")};

using OrderCorrectionsTest = StartedStateTest;

}  // namespace

TEST_F(OrderCorrectionsTest, TotalsPiecesPerBoxAndInactivityComeFromTheCatalog)
{
    const auto state = start();
    engine::Row boxes = rowOf(QStringLiteral("D1001"));
    state->fillTotals(boxes);
    // Two boxes of six pieces make the twelve pieces below.
    EXPECT_EQ(boxes.piecesPerBox, 6);
    EXPECT_EQ(boxes.boxes, 2);
    EXPECT_EQ(boxes.pieces, 12);

    engine::Row unknown = rowOf(QStringLiteral("NOPE"));
    state->fillTotals(unknown);
    EXPECT_EQ(unknown.piecesPerBox, std::nullopt);

    // Only an item the catalog marks is inactive; an unknown or empty code is not.
    EXPECT_TRUE(state->isInactive(rowOf(QStringLiteral("D3003"))));
    EXPECT_FALSE(state->isInactive(rowOf(QStringLiteral("D1001"))));
    EXPECT_FALSE(state->isInactive(rowOf(QStringLiteral("NOPE"))));
    EXPECT_FALSE(state->isInactive(rowOf(QString())));
}

TEST_F(OrderCorrectionsTest, APiecesPerBoxCorrectionIsStoredAndTakesEffect)
{
    auto state = start();
    runTask(state->setPerBox(QStringLiteral("D1001"), 24));
    // An item the catalog does not hold yet keeps its correction for a later load.
    runTask(state->setPerBox(QStringLiteral("LATER"), 10));
    EXPECT_EQ(state->perBoxOf(QStringLiteral("D1001")), 24);
    engine::Row row = rowOf(QStringLiteral("D1001"));
    state->fillTotals(row);
    // The row still asks for two boxes, now of 24 pieces each.
    EXPECT_EQ(row.pieces, 48);
    EXPECT_EQ(state->storage().readJson(QStringLiteral("per_box")), (platform::Json{{"D1001", 24}, {"LATER", 10}}));

    // The old state is destroyed before the next one starts, so the correction can only come back
    // from storage.
    state.reset();
    state = start();
    EXPECT_EQ(state->perBoxOf(QStringLiteral("D1001")), 24);
}

TEST_F(OrderCorrectionsTest, NotItemsAreKeptByTheirKeyNewestLastUpToTheLimit)
{
    const auto state = start();
    runTask(state->setNotItem(QStringLiteral("Ευχαριστούμε!"), true));
    runTask(state->setNotItem(QStringLiteral("Καλημέρα"), true));
    // Accents, case and punctuation do not tell marked texts apart.
    EXPECT_TRUE(state->isNotItem(QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ")));
    // Marking the same key again moves it to the end instead of adding a second one, which is why
    // ΚΑΛΗΜΕΡΑ comes first below.
    runTask(state->setNotItem(QStringLiteral("ευχαριστουμε"), true));
    EXPECT_EQ(state->notItems(), (QStringList{QStringLiteral("ΚΑΛΗΜΕΡΑ"), QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ")}));

    // Neither call changes the list: the first unmarks a text that was never marked, and the
    // second has only punctuation, which leaves no key to store.
    runTask(state->setNotItem(QStringLiteral("ποτέ σημειωμένο"), false));
    runTask(state->setNotItem(QStringLiteral("!!!"), true));
    EXPECT_EQ(state->notItems().size(), 2);
    runTask(state->setNotItem(QStringLiteral("Καλημέρα"), false));
    EXPECT_EQ(state->notItems(), QStringList{QStringLiteral("ΕΥΧΑΡΙΣΤΟΥΜΕ")});

    // A line with a quantity looks like an item the order missed, until the clerk marks it as no
    // item.
    EXPECT_TRUE(state->looksMissing(QStringLiteral("3 κιβ σόδα")));
    runTask(state->setNotItem(QStringLiteral("3 κιβ σόδα"), true));
    EXPECT_FALSE(state->looksMissing(QStringLiteral("3 κιβ σόδα")));
}

TEST(NotItems, MarkingOneMoreThanTheLimitDropsTheOldest)
{
    NotItems marked;
    // The loop includes the limit itself and so marks one key too many: K0 falls out and K1
    // becomes the oldest.
    for (int i = 0; i <= NotItems::limit; ++i)
        marked.set(QStringLiteral("K%1").arg(i), true);
    EXPECT_EQ(marked.keys().size(), NotItems::limit);
    EXPECT_EQ(marked.keys().first(), QStringLiteral("K1"));
    // What is not text reads as its text form; a malformed document is empty.
    EXPECT_EQ(NotItems::fromJson(platform::Json{{"k", {12, "A", 12}}}).keys(),
              (QStringList{QStringLiteral("12"), QStringLiteral("A")}));
    EXPECT_TRUE(NotItems::fromJson(platform::Json{{"k", "A"}}).keys().isEmpty());
}

TEST_F(OrderCorrectionsTest, ACustomerIsRememberedOnlyForAUsableAddress)
{
    const auto state = start();
    // Without a customer there is nothing to remember, so the call answers false and writes no
    // sender.
    EXPECT_FALSE(runTask(state->confirmCustomer(orderFrom(QStringLiteral("x@kava.gr"), std::nullopt))));
    EXPECT_TRUE(state->storage().readJson(QStringLiteral("senders")).empty());

    EXPECT_TRUE(runTask(state->confirmCustomer(orderFrom(QStringLiteral("boss@cafe.gr"), cafe))));
    EXPECT_EQ(state->store().customerFor(u"boss@cafe.gr"), cafe);
    // The demo company's domain is shared: nothing is learned for it.
    const QString shared = QStringLiteral("sales@") + AppState::demoCompanyDomain();
    EXPECT_FALSE(runTask(state->confirmCustomer(orderFrom(shared, cafe))));
    EXPECT_EQ(state->store().customerFor(shared), std::nullopt);
    // The stored document must match the senders in memory, so the refused address is in neither.
    EXPECT_EQ(state->storage().readJson(QStringLiteral("senders")), engine::sendersToJson(state->store().senders()));
}

TEST_F(OrderCorrectionsTest, ALearnedLineHoldsInItsCustomersScopeAndIsStored)
{
    const auto state = start();
    engine::Row row = rowOf(QStringLiteral("D1004"));
    row.src = QStringLiteral("2 κιβ φράουλες");
    runTask(state->learn(orderFrom(QString(), cafe), row));
    // The line is looked up by the customer's name, not the code, and by the normalised form of
    // its text.
    EXPECT_EQ(state->store().learnedCode(cafe.name, engine::norm(row.src)), QStringLiteral("D1004"));

    // This row has no source text and its order no customer. Learning it must still finish and
    // leave the café's stored scope in place.
    engine::Row empty = rowOf(QStringLiteral("D1001"));
    runTask(state->learn(orderFrom(QString(), std::nullopt), empty));
    const platform::Json learned = state->storage().readJson(QStringLiteral("learned"));
    EXPECT_TRUE(learned.contains(platform::toUtf8(cafe.name)));
}

TEST_F(OrderCorrectionsTest, TheTaxNumberIsTheCustomerListsForTheCode)
{
    const auto state = start();
    EXPECT_EQ(state->afmOf(orderFrom(QString(), cafe)), QStringLiteral("800000033"));
    // No customer, or a code the list does not hold, gives an empty tax number rather than an
    // error.
    EXPECT_EQ(state->afmOf(orderFrom(QString(), std::nullopt)), QString());
    EXPECT_EQ(state->afmOf(orderFrom(QString(), engine::Customer{QStringLiteral("99"), QStringLiteral("X")})),
              QString());
}

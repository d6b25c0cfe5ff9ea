/*
 * Checks what the store learns from an operator's choices and how it finds it again. One half maps
 * order lines to product codes, by scope: an entry taught for a customer is also written for
 * everyone, and it is found by the exact line or by a key from which quantities and units are
 * gone. The other half maps sender addresses and company domains to customers, with shared domains
 * left out. Copies of a store must stay as they were while the original goes on learning, even
 * across threads. The JSON tests check that both halves keep their order and load values of other
 * types.
 */
#include "engine/learned_store.h"
#include "engine/learned_store_domains_p.h"
#include "engine/learned_store_json.h"

#include "tests/support/qt_printers.h"

#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace engine;
using nlohmann::ordered_json;

namespace {

// Lists the keys in the order the map yields them. The tests compare whole lists, so they check
// the order of insertion as well as the content.
QStringList keysOf(const auto &map)
{
    QStringList keys;
    for (const auto &entry : map)
        keys.append(entry.first);
    return keys;
}

const Customer kavaNikos{QStringLiteral("C1"), QStringLiteral("Κάβα Νίκος")};
const Customer cafeIlios{QStringLiteral("C2"), QStringLiteral("Καφέ Ήλιος")};

}  // namespace

TEST(LearnedStore, LearnWritesEveryoneAndTheScope)
{
    Store store;
    // Teaching for a customer writes two entries, one under * and one under the name. The second
    // call has no customer and writes under * only; the third has an empty line and writes
    // nothing.
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΒΟΤΚΑ CLASSIC"), QStringLiteral("100"));
    store.learn(QString(), QStringLiteral("ΤΖΙΝ"), QStringLiteral("200"));
    store.learn(QStringLiteral("Κάβα Νίκος"), QString(), QStringLiteral("300"));

    EXPECT_EQ(keysOf(store.learned()), (QStringList{QStringLiteral("*"), QStringLiteral("Κάβα Νίκος")}));
    EXPECT_EQ(keysOf(*store.learned().find(QStringLiteral("*"))),
              (QStringList{QStringLiteral("ΒΟΤΚΑ CLASSIC"), QStringLiteral("ΤΖΙΝ")}));
    EXPECT_EQ(keysOf(*store.learned().find(QStringLiteral("Κάβα Νίκος"))),
              QStringList{QStringLiteral("ΒΟΤΚΑ CLASSIC")});

    // The exact lookup reads one scope and does not fall back. ΤΖΙΝ was taught without a customer,
    // so it is found for the empty name but not for Κάβα Νίκος or for an unknown customer.
    EXPECT_EQ(store.learnedCode(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΒΟΤΚΑ CLASSIC")), QStringLiteral("100"));
    EXPECT_EQ(store.learnedCode(QString(), QStringLiteral("ΒΟΤΚΑ CLASSIC")), QStringLiteral("100"));
    EXPECT_EQ(store.learnedCode(QString(), QStringLiteral("ΤΖΙΝ")), QStringLiteral("200"));
    EXPECT_EQ(store.learnedCode(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ")), std::nullopt);
    EXPECT_EQ(store.learnedCode(QStringLiteral("Άγνωστος"), QStringLiteral("ΤΖΙΝ")), std::nullopt);

    // Re-teaching overwrites in place.
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ"), QStringLiteral("201"));
    // Teaching for the customer also replaces the everyone code, 200 by 201. ΤΖΙΝ keeps its place
    // in the list, since an overwritten entry does not move to the end.
    EXPECT_EQ(store.learnedCode(QString(), QStringLiteral("ΤΖΙΝ")), QStringLiteral("201"));
    EXPECT_EQ(keysOf(*store.learned().find(QStringLiteral("*"))),
              (QStringList{QStringLiteral("ΒΟΤΚΑ CLASSIC"), QStringLiteral("ΤΖΙΝ")}));
}

TEST(LearnedStore, LearnKeyDropsQuantitiesUnitsAndStopWords)
{
    // Pairs of an order line and the key expected for it. Case and accents are folded, and
    // numbers, units, counts such as x12 or (2) and polite words go. ΓΚ 3 and 12 24 leave nothing,
    // which makes their key empty.
    const struct {
        const char16_t *line;
        const char16_t *key;
    } cases[] = {
        {u"2 κιβ. Βότκα Classic", u"ΒΟΤΚΑ CLASSIC"},
        {u"Βότκα Classic 5 τεμ", u"ΒΟΤΚΑ CLASSIC"},
        {u"ΤΖΙΝ 2", u"ΤΖΙΝ"},
        {u"ΓΚ 3", u""},
        {u"Θα θέλαμε 3 κιβώτια τζιν x12 παρακαλώ", u"ΤΖΙΝ"},
        {u"σιρόπι (2) 6κιβ φράουλα", u"ΣΙΡΟΠΙ ΦΡΑΟΥΛΑ"},
        {u"12 24", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(learnKey(QString::fromUtf16(c.line)), QString::fromUtf16(c.key))
            << QString::fromUtf16(c.line).toStdString();
}

TEST(LearnedStore, LearnedByKeyFindsLooseLinesOfTheCustomerOnly)
{
    Store store;
    // The taught line and the line looked up below differ in quantity, unit, case and accents.
    // Both reduce to the key ΒΟΤΚΑ CLASSIC, which is how the code 100 is found.
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("2 ΚΙΒ ΒΟΤΚΑ CLASSIC"), QStringLiteral("100"));
    store.learn(QString(), QStringLiteral("ΤΖΙΝ 2"), QStringLiteral("200"));
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΓΚ 3"), QStringLiteral("300"));

    EXPECT_EQ(store.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), learnKey(u"Βότκα Classic 5 τεμ")),
              QStringLiteral("100"));
    // The everyone scope is not searched by key, not even under its own name.
    EXPECT_EQ(store.learnedCodeByLearnKey(QString(), QStringLiteral("ΒΟΤΚΑ CLASSIC")), std::nullopt);
    // ΤΖΙΝ was taught without a customer, so the lookup by key for a named customer does not see
    // it. What one customer taught is not found for another either.
    EXPECT_EQ(store.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ")), std::nullopt);
    EXPECT_EQ(store.learnedCodeByLearnKey(QStringLiteral("Καφέ Ήλιος"), QStringLiteral("ΒΟΤΚΑ CLASSIC")), std::nullopt);
    // An empty learn key is never looked up.
    EXPECT_EQ(store.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), learnKey(u"ΓΚ 3")), std::nullopt);
}

TEST(LearnedStore, LinesOfOneKeyWithDifferentCodesAreAmbiguous)
{
    Store store;
    // Two different lines with one key and one code are no conflict, so the key still gives 100.
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("2 ΚΙΒ ΒΟΤΚΑ CLASSIC"), QStringLiteral("100"));
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΒΟΤΚΑ CLASSIC 6 ΤΕΜ"), QStringLiteral("100"));
    EXPECT_EQ(store.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΒΟΤΚΑ CLASSIC")),
              QStringLiteral("100"));

    // A third line brings another code under the same key, and the lookup then gives none.
    // Teaching 100 once more does not outvote the 101: a single differing code is enough.
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΒΟΤΚΑ CLASSIC 1 ΚΙΒ"), QStringLiteral("101"));
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("3 ΒΟΤΚΑ CLASSIC"), QStringLiteral("100"));
    EXPECT_EQ(store.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΒΟΤΚΑ CLASSIC")), std::nullopt);
    // The ambiguity concerns the key only. The exact lines still give their own codes, 100 and
    // 101.
    EXPECT_EQ(store.learnedCode(QStringLiteral("Κάβα Νίκος"), QStringLiteral("2 ΚΙΒ ΒΟΤΚΑ CLASSIC")),
              QStringLiteral("100"));
    EXPECT_EQ(store.learnedCode(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΒΟΤΚΑ CLASSIC 1 ΚΙΒ")),
              QStringLiteral("101"));
}

TEST(LearnedStore, ReteachingALineIsSeenByTheKeyLookup)
{
    // The number of entries stays the same: only a change count notices.
    Store store;
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ 2"), QStringLiteral("200"));
    // This lookup has to come before the second learn: it makes the store build its keys, which
    // the change must then make stale.
    ASSERT_EQ(store.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ")), QStringLiteral("200"));
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ 2"), QStringLiteral("201"));
    EXPECT_EQ(store.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ")), QStringLiteral("201"));
}

TEST(LearnedStore, CopiesAreIndependentSnapshots)
{
    Store original;
    original.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ 2"), QStringLiteral("200"));
    // Looking up by key before the copy is made means that the snapshot starts with keys already
    // built from the old code.
    ASSERT_EQ(original.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ")),
              QStringLiteral("200"));

    // From here on the two stores part. The new code and the new sender go to the original alone,
    // and the snapshot must show neither, whether asked by key, by line or for its senders.
    const Store snapshot = original;
    original.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ 2"), QStringLiteral("201"));
    original.rememberCustomer(u"a@nikos.gr", kavaNikos);

    EXPECT_EQ(snapshot.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ")),
              QStringLiteral("200"));
    EXPECT_EQ(snapshot.learnedCode(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ 2")), QStringLiteral("200"));
    EXPECT_TRUE(snapshot.senders().isEmpty());
    EXPECT_EQ(original.learnedCodeByLearnKey(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΤΖΙΝ")),
              QStringLiteral("201"));
}

TEST(LearnedStore, ABackgroundCopyReadsWhileTheOriginalLearns)
{
    // Gives each number below 676 a word of its own in letters, for example 27 becomes QBB, as 27
    // / 26 and 27 % 26 are both 1. Digits would not do, because a learn key drops numbers and the
    // products would fall together.
    const auto product = [](int i) { return QStringLiteral("ΒΟΤΚΑ Q") + QChar(u'A' + i / 26) + QChar(u'A' + i % 26); };
    const QString scope = QStringLiteral("Κάβα Νίκος");
    Store original;
    for (int i = 0; i < 200; ++i)
        original.learn(scope, product(i) + QStringLiteral(" 2 ΚΙΒ"), QString::number(i));
    // The copies start out sharing the keys the original has built.
    ASSERT_EQ(original.learnedCodeByLearnKey(scope, product(0)), QStringLiteral("0"));

    std::atomic<bool> wrong = false;
    // The snapshot is copied into the closure before the thread starts, so the worker does not
    // touch the original itself. The other captures are references and stay valid because the
    // thread is joined before the test ends.
    std::thread worker([snapshot = original, &scope, &product, &wrong] {
        for (int round = 0; round < 20; ++round) {
            // A new copy in each round makes the two threads take and release shared data again
            // and again while the original changes.
            const Store copy = snapshot;
            for (int i = 0; i < 200; ++i) {
                const std::optional<QString> expected = QString::number(i);
                // Teaching for the customer also wrote the everyone scope, so the snapshot must
                // give the same code under both names.
                if (copy.learnedCodeByLearnKey(scope, product(i)) != expected
                    || copy.learnedCodeByLearnKey(everyoneScope, product(i)) != expected)
                    wrong = true;
            }
        }
    });
    // The original now gets the code i + round + 1, which never equals the i that the worker
    // expects, so a change that leaked into the snapshot would show. The new customer of each
    // round makes the store grow as well as change.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 200; ++i) {
            original.learn(scope, product(i) + QStringLiteral(" 2 ΚΙΒ"), QString::number(i + round + 1));
            original.learn(QStringLiteral("Άλλος %1").arg(round), product(i), QStringLiteral("x"));
        }
        // Asking by key in each round makes the original rebuild its keys while the worker reads
        // the old ones. The code must be that of the round just taught, so 8 in round 0.
        EXPECT_EQ(original.learnedCodeByLearnKey(scope, product(7)), QString::number(7 + round + 1));
    }
    // The flag is read only after the join, when the worker has finished its rounds.
    worker.join();
    EXPECT_FALSE(wrong);
}

TEST(LearnedStore, SharedDomainsAreNormalisedAndNeverEmpty)
{
    // Blanks, a leading @ and upper case are removed, and what is then empty is left out. An empty
    // entry would equal the domain of an address such as user@.
    const Store store({}, {},
                      {QStringLiteral(" @Shop.GR "), QStringLiteral(""), QStringLiteral("   "), QStringLiteral("@"),
                       QStringLiteral(" @@ "), QStringLiteral("relay.example")});
    EXPECT_EQ(store.sharedDomains(), (QSet<QString>{QStringLiteral("shop.gr"), QStringLiteral("relay.example")}));

    // The domain is what follows the last @, and a text without @ is taken as a domain itself. The
    // whole domain has to be equal, so sub.shop.gr is not covered by shop.gr.
    const struct {
        const char16_t *address;
        bool shared;
    } cases[] = {
        {u" Orders@SHOP.gr ", true},
        {u"shop.gr", true},
        {u"x@relay.example", true},
        {u"a@b@shop.gr", true},
        {u"shop.gr@other.gr", false},
        {u"x@sub.shop.gr", false},
        {u"", false},
        {u"user@", false},
        {u"@", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(store.isShared(QString::fromUtf16(c.address)), c.shared)
            << QString::fromUtf16(c.address).toStdString();
}

TEST(LearnedStore, RememberCustomerByAddressAndCompanyDomain)
{
    Store store({}, {}, {QStringLiteral("shop.gr")});
    // A public mail domain says nothing about the company, so only the address is kept. The next
    // call has a company domain and adds @ilios.gr after the address. The shared domain, the blank
    // address and the customer without a name add nothing.
    store.rememberCustomer(u" Kostas@Gmail.com ", kavaNikos);
    store.rememberCustomer(u"orders@ilios.gr", cafeIlios);
    store.rememberCustomer(u"someone@shop.gr", kavaNikos);
    store.rememberCustomer(u"  ", kavaNikos);
    store.rememberCustomer(u"x@nameless.gr", Customer{QStringLiteral("C9"), QString()});
    // An address without a domain is kept under itself only; there is no entry made of a lone @.
    store.rememberCustomer(u"user@", kavaNikos);

    EXPECT_EQ(keysOf(store.senders()),
              (QStringList{QStringLiteral("kostas@gmail.com"), QStringLiteral("orders@ilios.gr"),
                           QStringLiteral("@ilios.gr"), QStringLiteral("user@")}));

    EXPECT_EQ(store.customerFor(u"KOSTAS@gmail.com "), kavaNikos);
    EXPECT_EQ(store.customerFor(u"maria@gmail.com"), std::nullopt);
    EXPECT_EQ(store.customerFor(u"boss@ilios.gr"), cafeIlios);
    EXPECT_EQ(store.customerFor(u"someone@shop.gr"), std::nullopt);
    EXPECT_EQ(store.customerFor(u""), std::nullopt);
    EXPECT_EQ(store.customerFor(u"other@"), std::nullopt);
}

TEST(LearnedStore, AnAddressOfANewlySharedDomainIsForgotten)
{
    Store store;
    store.rememberCustomer(u"orders@market.gr", kavaNikos);
    ASSERT_EQ(store.customerFor(u"orders@market.gr"), kavaNikos);
    // The domain becomes shared after the customer was remembered. From then on neither the stored
    // address nor a colleague at the same domain gives a customer. The entry is written with @ and
    // a capital and must be normalised here too.
    store.setShared({QStringLiteral("@Market.gr")});
    EXPECT_EQ(store.customerFor(u"orders@market.gr"), std::nullopt);
    EXPECT_EQ(store.customerFor(u"sales@market.gr"), std::nullopt);
}

TEST(LearnedStore, SendersKeepTheirOrderAcrossChangesAndJson)
{
    Store store;
    store.rememberCustomer(u"z@zeta.gr", kavaNikos);
    store.rememberCustomer(u"a@alpha.gr", cafeIlios);
    // Remembering an address again replaces the customer for it and for its domain, but both keep
    // their first places ahead of alpha.gr.
    store.rememberCustomer(u"z@zeta.gr", cafeIlios);
    EXPECT_EQ(keysOf(store.senders()), (QStringList{QStringLiteral("z@zeta.gr"), QStringLiteral("@zeta.gr"),
                                                    QStringLiteral("a@alpha.gr"), QStringLiteral("@alpha.gr")}));

    const ordered_json document = sendersToJson(store.senders());
    // The text is compared as a whole, so the order of the senders and that of code and name
    // within each one are fixed. Reading the document back must give an equal map.
    EXPECT_EQ(document.dump(),
              R"({"z@zeta.gr":{"code":"C2","name":"Καφέ Ήλιος"},"@zeta.gr":{"code":"C2","name":"Καφέ Ήλιος"},)"
              R"("a@alpha.gr":{"code":"C2","name":"Καφέ Ήλιος"},"@alpha.gr":{"code":"C2","name":"Καφέ Ήλιος"}})");
    EXPECT_EQ(sendersFromJson(document), store.senders());
}

TEST(LearnedStore, LearnedDocumentRoundTripsInOrder)
{
    Store store;
    store.learn(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΟΥΖΟ"), QStringLiteral("9"));
    store.learn(QString(), QStringLiteral("ΑΛΑΤΙ"), QStringLiteral("1"));
    const ordered_json document = learnedToJson(store.learned());
    // The everyone scope comes first although the first call named a customer, because learn
    // writes it before the customer's own. ΟΥΖΟ stays ahead of ΑΛΑΤΙ: entries follow the order of
    // teaching, not the alphabet.
    EXPECT_EQ(document.dump(), R"({"*":{"ΟΥΖΟ":"9","ΑΛΑΤΙ":"1"},"Κάβα Νίκος":{"ΟΥΖΟ":"9"}})");
    EXPECT_EQ(learnedFromJson(document), store.learned());
}

TEST(LearnedStore, DocumentsWithOtherValuesLoadAsText)
{
    // The codes are a whole number, a fraction, a boolean, null and a text. A scope that is not an
    // object, like Κάβα with 5, is dropped, while an empty object is kept as a scope without
    // lines.
    const auto learned = learnedFromJson(ordered_json::parse(
        R"({"*":{"ΒΟΤΚΑ":993,"ΤΖΙΝ":993.0,"ΡΟΥΜΙ":true,"ΟΥΖΟ":null,"ΚΡΑΣΙ":"7"},"Κάβα":5,"Ήλιος":{}})"));
    EXPECT_EQ(keysOf(learned), (QStringList{QStringLiteral("*"), QStringLiteral("Ήλιος")}));
    const Store store(learned);
    EXPECT_EQ(store.learnedCode(QString(), QStringLiteral("ΒΟΤΚΑ")), QStringLiteral("993"));
    // A number becomes text as JSON writes it, so 993.0 keeps its fraction and is a different code
    // from 993.
    EXPECT_EQ(store.learnedCode(QString(), QStringLiteral("ΤΖΙΝ")), QStringLiteral("993.0"));
    EXPECT_EQ(store.learnedCode(QString(), QStringLiteral("ΡΟΥΜΙ")), QStringLiteral("true"));
    // Null loads as an empty code. The entry exists, so the lookup returns an empty text and not
    // std::nullopt.
    EXPECT_EQ(store.learnedCode(QString(), QStringLiteral("ΟΥΖΟ")), QStringLiteral(""));
    EXPECT_EQ(store.learnedCode(QString(), QStringLiteral("ΚΡΑΣΙ")), QStringLiteral("7"));

    // A sender whose value is not an object is dropped. A numeric code becomes text and a missing
    // code becomes empty, so a customer with only a name still loads.
    const auto senders = sendersFromJson(
        ordered_json::parse(R"({"b@x.gr":{"code":1234,"name":"Κάβα"},"bad":"C1","@x.gr":{"name":"Μόνο όνομα"}})"));
    EXPECT_EQ(keysOf(senders), (QStringList{QStringLiteral("b@x.gr"), QStringLiteral("@x.gr")}));
    EXPECT_EQ(*senders.find(QStringLiteral("b@x.gr")), (Customer{QStringLiteral("1234"), QStringLiteral("Κάβα")}));
    EXPECT_EQ(*senders.find(QStringLiteral("@x.gr")), (Customer{QString(), QStringLiteral("Μόνο όνομα")}));

    // A document that is not an object, here an array and null, loads as an empty map.
    EXPECT_TRUE(learnedFromJson(ordered_json::array()).isEmpty());
    EXPECT_TRUE(sendersFromJson(ordered_json()).isEmpty());
}

TEST(LearnedStore, PublicMailDomains)
{
    // The size is fixed on purpose, so a domain added or removed has to be changed here as well.
    EXPECT_EQ(publicMailDomains().size(), 15);
    // The result is empty for a public mail domain and also for a text without @. That differs
    // from isShared, which accepts a bare domain.
    EXPECT_EQ(companyDomain(QStringLiteral("x@gmail.com")), QString());
    EXPECT_EQ(companyDomain(QStringLiteral("x@kava-nikos.gr")), QStringLiteral("kava-nikos.gr"));
    EXPECT_EQ(companyDomain(QStringLiteral("kava-nikos.gr")), QString());
}

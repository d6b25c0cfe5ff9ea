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

QStringList keysOf(const auto &map)
{
    QStringList keys;
    for (const auto &entry : map)
        keys.append(entry.first);
    return keys;
}

const Customer nikos{u"C1"_qs, u"Κάβα Νίκος"_qs};
const Customer ilios{u"C2"_qs, u"Καφέ Ήλιος"_qs};

}  // namespace

TEST(LearnedStore, LearnWritesEveryoneAndTheScope)
{
    Store store;
    store.learn(u"Κάβα Νίκος"_qs, u"ΒΟΤΚΑ CLASSIC"_qs, u"100"_qs);
    store.learn(QString(), u"ΤΖΙΝ"_qs, u"200"_qs);
    store.learn(u"Κάβα Νίκος"_qs, QString(), u"300"_qs);

    EXPECT_EQ(keysOf(store.learned()), (QStringList{u"*"_qs, u"Κάβα Νίκος"_qs}));
    EXPECT_EQ(keysOf(*store.learned().find(u"*"_qs)), (QStringList{u"ΒΟΤΚΑ CLASSIC"_qs, u"ΤΖΙΝ"_qs}));
    EXPECT_EQ(keysOf(*store.learned().find(u"Κάβα Νίκος"_qs)), QStringList{u"ΒΟΤΚΑ CLASSIC"_qs});

    EXPECT_EQ(store.learnedCode(u"Κάβα Νίκος"_qs, u"ΒΟΤΚΑ CLASSIC"_qs), u"100"_qs);
    EXPECT_EQ(store.learnedCode(QString(), u"ΒΟΤΚΑ CLASSIC"_qs), u"100"_qs);
    EXPECT_EQ(store.learnedCode(QString(), u"ΤΖΙΝ"_qs), u"200"_qs);
    EXPECT_EQ(store.learnedCode(u"Κάβα Νίκος"_qs, u"ΤΖΙΝ"_qs), std::nullopt);
    EXPECT_EQ(store.learnedCode(u"Άγνωστος"_qs, u"ΤΖΙΝ"_qs), std::nullopt);

    // Re-teaching overwrites in place.
    store.learn(u"Κάβα Νίκος"_qs, u"ΤΖΙΝ"_qs, u"201"_qs);
    EXPECT_EQ(store.learnedCode(QString(), u"ΤΖΙΝ"_qs), u"201"_qs);
    EXPECT_EQ(keysOf(*store.learned().find(u"*"_qs)), (QStringList{u"ΒΟΤΚΑ CLASSIC"_qs, u"ΤΖΙΝ"_qs}));
}

TEST(LearnedStore, LearnKeyDropsQuantitiesUnitsAndStopWords)
{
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
    store.learn(u"Κάβα Νίκος"_qs, u"2 ΚΙΒ ΒΟΤΚΑ CLASSIC"_qs, u"100"_qs);
    store.learn(QString(), u"ΤΖΙΝ 2"_qs, u"200"_qs);
    store.learn(u"Κάβα Νίκος"_qs, u"ΓΚ 3"_qs, u"300"_qs);

    EXPECT_EQ(_learnedByKey(store, u"Κάβα Νίκος"_qs, learnKey(u"Βότκα Classic 5 τεμ")), u"100"_qs);
    // The everyone scope is not searched by key, not even under its own name.
    EXPECT_EQ(_learnedByKey(store, QString(), u"ΒΟΤΚΑ CLASSIC"_qs), std::nullopt);
    EXPECT_EQ(_learnedByKey(store, u"Κάβα Νίκος"_qs, u"ΤΖΙΝ"_qs), std::nullopt);
    EXPECT_EQ(_learnedByKey(store, u"Καφέ Ήλιος"_qs, u"ΒΟΤΚΑ CLASSIC"_qs), std::nullopt);
    // An empty learn key is never looked up.
    EXPECT_EQ(_learnedByKey(store, u"Κάβα Νίκος"_qs, learnKey(u"ΓΚ 3")), std::nullopt);
}

TEST(LearnedStore, LinesOfOneKeyWithDifferentCodesAreAmbiguous)
{
    Store store;
    store.learn(u"Κάβα Νίκος"_qs, u"2 ΚΙΒ ΒΟΤΚΑ CLASSIC"_qs, u"100"_qs);
    store.learn(u"Κάβα Νίκος"_qs, u"ΒΟΤΚΑ CLASSIC 6 ΤΕΜ"_qs, u"100"_qs);
    EXPECT_EQ(_learnedByKey(store, u"Κάβα Νίκος"_qs, u"ΒΟΤΚΑ CLASSIC"_qs), u"100"_qs);

    store.learn(u"Κάβα Νίκος"_qs, u"ΒΟΤΚΑ CLASSIC 1 ΚΙΒ"_qs, u"101"_qs);
    store.learn(u"Κάβα Νίκος"_qs, u"3 ΒΟΤΚΑ CLASSIC"_qs, u"100"_qs);
    EXPECT_EQ(_learnedByKey(store, u"Κάβα Νίκος"_qs, u"ΒΟΤΚΑ CLASSIC"_qs), std::nullopt);
    EXPECT_EQ(store.learnedCode(u"Κάβα Νίκος"_qs, u"2 ΚΙΒ ΒΟΤΚΑ CLASSIC"_qs), u"100"_qs);
    EXPECT_EQ(store.learnedCode(u"Κάβα Νίκος"_qs, u"ΒΟΤΚΑ CLASSIC 1 ΚΙΒ"_qs), u"101"_qs);
}

TEST(LearnedStore, ReteachingALineIsSeenByTheKeyLookup)
{
    // The number of entries stays the same: only a change count notices.
    Store store;
    store.learn(u"Κάβα Νίκος"_qs, u"ΤΖΙΝ 2"_qs, u"200"_qs);
    ASSERT_EQ(_learnedByKey(store, u"Κάβα Νίκος"_qs, u"ΤΖΙΝ"_qs), u"200"_qs);
    store.learn(u"Κάβα Νίκος"_qs, u"ΤΖΙΝ 2"_qs, u"201"_qs);
    EXPECT_EQ(_learnedByKey(store, u"Κάβα Νίκος"_qs, u"ΤΖΙΝ"_qs), u"201"_qs);
}

TEST(LearnedStore, CopiesAreIndependentSnapshots)
{
    Store original;
    original.learn(u"Κάβα Νίκος"_qs, u"ΤΖΙΝ 2"_qs, u"200"_qs);
    ASSERT_EQ(_learnedByKey(original, u"Κάβα Νίκος"_qs, u"ΤΖΙΝ"_qs), u"200"_qs);

    const Store snapshot = original;
    original.learn(u"Κάβα Νίκος"_qs, u"ΤΖΙΝ 2"_qs, u"201"_qs);
    original.rememberCustomer(u"a@nikos.gr", nikos);

    EXPECT_EQ(_learnedByKey(snapshot, u"Κάβα Νίκος"_qs, u"ΤΖΙΝ"_qs), u"200"_qs);
    EXPECT_EQ(snapshot.learnedCode(u"Κάβα Νίκος"_qs, u"ΤΖΙΝ 2"_qs), u"200"_qs);
    EXPECT_TRUE(snapshot.senders().isEmpty());
    EXPECT_EQ(_learnedByKey(original, u"Κάβα Νίκος"_qs, u"ΤΖΙΝ"_qs), u"201"_qs);
}

TEST(LearnedStore, ABackgroundCopyReadsWhileTheOriginalLearns)
{
    const auto product = [](int i) { return u"ΒΟΤΚΑ Q"_qs + QChar(u'A' + i / 26) + QChar(u'A' + i % 26); };
    const QString scope = u"Κάβα Νίκος"_qs;
    Store original;
    for (int i = 0; i < 200; ++i)
        original.learn(scope, product(i) + u" 2 ΚΙΒ"_qs, QString::number(i));
    // The copies start out sharing the keys the original has built.
    ASSERT_EQ(_learnedByKey(original, scope, product(0)), u"0"_qs);

    std::atomic<bool> wrong = false;
    std::thread worker([snapshot = original, &scope, &product, &wrong] {
        for (int round = 0; round < 20; ++round) {
            const Store copy = snapshot;
            for (int i = 0; i < 200; ++i) {
                const std::optional<QString> expected = QString::number(i);
                if (_learnedByKey(copy, scope, product(i)) != expected
                    || _learnedByKey(copy, everyoneScope, product(i)) != expected)
                    wrong = true;
            }
        }
    });
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 200; ++i) {
            original.learn(scope, product(i) + u" 2 ΚΙΒ"_qs, QString::number(i + round + 1));
            original.learn(u"Άλλος %1"_qs.arg(round), product(i), u"x"_qs);
        }
        EXPECT_EQ(_learnedByKey(original, scope, product(7)), QString::number(7 + round + 1));
    }
    worker.join();
    EXPECT_FALSE(wrong);
}

TEST(LearnedStore, SharedDomainsAreNormalisedAndNeverEmpty)
{
    const Store store({}, {}, {u" @Shop.GR "_qs, u""_qs, u"   "_qs, u"@"_qs, u" @@ "_qs, u"relay.example"_qs});
    EXPECT_EQ(store.sharedDomains(), (QSet<QString>{u"shop.gr"_qs, u"relay.example"_qs}));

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
    Store store({}, {}, {u"shop.gr"_qs});
    store.rememberCustomer(u" Kostas@Gmail.com ", nikos);
    store.rememberCustomer(u"orders@ilios.gr", ilios);
    store.rememberCustomer(u"someone@shop.gr", nikos);
    store.rememberCustomer(u"  ", nikos);
    store.rememberCustomer(u"x@nameless.gr", Customer{u"C9"_qs, QString()});
    store.rememberCustomer(u"user@", nikos);

    EXPECT_EQ(keysOf(store.senders()),
              (QStringList{u"kostas@gmail.com"_qs, u"orders@ilios.gr"_qs, u"@ilios.gr"_qs, u"user@"_qs}));

    EXPECT_EQ(store.customerFor(u"KOSTAS@gmail.com "), nikos);
    EXPECT_EQ(store.customerFor(u"maria@gmail.com"), std::nullopt);
    EXPECT_EQ(store.customerFor(u"boss@ilios.gr"), ilios);
    EXPECT_EQ(store.customerFor(u"someone@shop.gr"), std::nullopt);
    EXPECT_EQ(store.customerFor(u""), std::nullopt);
    EXPECT_EQ(store.customerFor(u"other@"), std::nullopt);
}

TEST(LearnedStore, AnAddressOfANewlySharedDomainIsForgotten)
{
    Store store;
    store.rememberCustomer(u"orders@market.gr", nikos);
    ASSERT_EQ(store.customerFor(u"orders@market.gr"), nikos);
    store.setShared({u"@Market.gr"_qs});
    EXPECT_EQ(store.customerFor(u"orders@market.gr"), std::nullopt);
    EXPECT_EQ(store.customerFor(u"sales@market.gr"), std::nullopt);
}

TEST(LearnedStore, SendersKeepTheirOrderAcrossChangesAndJson)
{
    Store store;
    store.rememberCustomer(u"z@zeta.gr", nikos);
    store.rememberCustomer(u"a@alpha.gr", ilios);
    store.rememberCustomer(u"z@zeta.gr", ilios);
    EXPECT_EQ(keysOf(store.senders()),
              (QStringList{u"z@zeta.gr"_qs, u"@zeta.gr"_qs, u"a@alpha.gr"_qs, u"@alpha.gr"_qs}));

    const ordered_json document = sendersToJson(store.senders());
    EXPECT_EQ(document.dump(),
              R"({"z@zeta.gr":{"code":"C2","name":"Καφέ Ήλιος"},"@zeta.gr":{"code":"C2","name":"Καφέ Ήλιος"},)"
              R"("a@alpha.gr":{"code":"C2","name":"Καφέ Ήλιος"},"@alpha.gr":{"code":"C2","name":"Καφέ Ήλιος"}})");
    EXPECT_EQ(sendersFromJson(document), store.senders());
}

TEST(LearnedStore, LearnedDocumentRoundTripsInOrder)
{
    Store store;
    store.learn(u"Κάβα Νίκος"_qs, u"ΟΥΖΟ"_qs, u"9"_qs);
    store.learn(QString(), u"ΑΛΑΤΙ"_qs, u"1"_qs);
    const ordered_json document = learnedToJson(store.learned());
    EXPECT_EQ(document.dump(), R"({"*":{"ΟΥΖΟ":"9","ΑΛΑΤΙ":"1"},"Κάβα Νίκος":{"ΟΥΖΟ":"9"}})");
    EXPECT_EQ(learnedFromJson(document), store.learned());
}

TEST(LearnedStore, DocumentsWithOtherValuesLoadAsText)
{
    const auto learned = learnedFromJson(ordered_json::parse(
        R"({"*":{"ΒΟΤΚΑ":993,"ΤΖΙΝ":993.0,"ΡΟΥΜΙ":true,"ΟΥΖΟ":null,"ΚΡΑΣΙ":"7"},"Κάβα":5,"Ήλιος":{}})"));
    EXPECT_EQ(keysOf(learned), (QStringList{u"*"_qs, u"Ήλιος"_qs}));
    const Store store(learned);
    EXPECT_EQ(store.learnedCode(QString(), u"ΒΟΤΚΑ"_qs), u"993"_qs);
    EXPECT_EQ(store.learnedCode(QString(), u"ΤΖΙΝ"_qs), u"993.0"_qs);
    EXPECT_EQ(store.learnedCode(QString(), u"ΡΟΥΜΙ"_qs), u"true"_qs);
    EXPECT_EQ(store.learnedCode(QString(), u"ΟΥΖΟ"_qs), u""_qs);
    EXPECT_EQ(store.learnedCode(QString(), u"ΚΡΑΣΙ"_qs), u"7"_qs);

    const auto senders = sendersFromJson(
        ordered_json::parse(R"({"b@x.gr":{"code":1234,"name":"Κάβα"},"bad":"C1","@x.gr":{"name":"Μόνο όνομα"}})"));
    EXPECT_EQ(keysOf(senders), (QStringList{u"b@x.gr"_qs, u"@x.gr"_qs}));
    EXPECT_EQ(*senders.find(u"b@x.gr"_qs), (Customer{u"1234"_qs, u"Κάβα"_qs}));
    EXPECT_EQ(*senders.find(u"@x.gr"_qs), (Customer{QString(), u"Μόνο όνομα"_qs}));

    EXPECT_TRUE(learnedFromJson(ordered_json::array()).isEmpty());
    EXPECT_TRUE(sendersFromJson(ordered_json()).isEmpty());
}

TEST(LearnedStore, PublicMailDomains)
{
    EXPECT_EQ(publicMailDomains().size(), 15);
    EXPECT_EQ(companyDomain(u"x@gmail.com"_qs), QString());
    EXPECT_EQ(companyDomain(u"x@kava-nikos.gr"_qs), u"kava-nikos.gr"_qs);
    EXPECT_EQ(companyDomain(u"kava-nikos.gr"_qs), QString());
}

#include "app/storage/learned_memory.h"

#include "engine/learned_store_json.h"
#include "platform/json.h"
#include "tests/support/mangled_json.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

using platform::Json;

namespace {

// The lines as every other document is read: parsed, then taken from the value.
engine::Store::Learned referenceRead(const QByteArray &text)
{
    return engine::learnedFromJson(platform::parseJson(text).value_or(Json::object()));
}

void expectReadAsReference(const QByteArray &text)
{
    EXPECT_TRUE(app::learnedFromText(text) == referenceRead(text)) << text.toStdString();
}

}  // namespace

// Whatever a document holds, its lines read from the text are those read
// from its parsed value: repeated keys keep their first place and last value,
// a scope that is no object is left out, a code that is no text is its JSON
// text, and a text that is no JSON, or no object, holds no lines.
TEST(LearnedMemory, EveryDocumentReadsAsItsParsedValue)
{
    const QByteArray texts[] = {
        R"({"*":{"ΟΥΖΟ 700ML":"D1001","ΝΕΡΟ":"D2"},"Κάβα Νίκος":{"ΟΥΖΟ 700ML":"D1001"}})",
        R"({"*":{"Α":"1","Β":"2","Α":"3"},"Κάβα":{"Χ":"9"},"*":{"Γ":"4"}})",
        R"({"Κάβα":{"Χ":"9"},"Κάβα":5,"Ήλιος":{},"Ήλιος":null,"Ήλιος":{"Ψ":"8"}})",
        R"({"*":{"ΒΟΤΚΑ":993,"ΤΖΙΝ":993.0,"ΡΟΥΜΙ":true,"ΟΥΖΟ":null,"ΚΡΑΣΙ":-4.5e-3,"ΜΠΥΡΑ":18446744073709551615}})",
        R"({"*":{"ΚΟΥΤΙ":[1,{"a":"b"}],"ΦΙΑΛΗ":{"z":1,"a":2,"z":3}}})",
        R"({"Κάβα":["x"],"*":{"Α":"1"}})",
        R"({"*":"D1","Κάβα":"x"})",
        "\xEF\xBB\xBF {\"*\" : {\"\\u0391\\n\" : \"\\ud83d\\ude00\"}}\n",
        R"({})",
        R"([{"*":{"Α":"1"}}])",
        R"("learned")",
        R"({"*":{"Α":"1"})",
        R"({"*":{"Α":"1"}} x)",
        "",
        "{\"*\":" + QByteArray("[").repeated(300) + QByteArray("]").repeated(300) + "}",
    };
    for (const QByteArray &text : texts)
        expectReadAsReference(text);

    const engine::Store repeated(app::learnedFromText(texts[1]));
    EXPECT_EQ(repeated.learned().begin()->first, engine::everyoneScope);
    EXPECT_EQ(repeated.learnedCode(QString(), QStringLiteral("Γ")), QStringLiteral("4"));
    EXPECT_EQ(repeated.learnedCode(QString(), QStringLiteral("Α")), std::nullopt);
    const engine::Store replaced(app::learnedFromText(texts[2]));
    EXPECT_FALSE(replaced.learned().contains(QStringLiteral("Κάβα")));
    EXPECT_EQ(replaced.learnedCode(QStringLiteral("Ήλιος"), QStringLiteral("Ψ")), QStringLiteral("8"));
}

// Texts a few bytes away from a document as the program writes it, the way a
// torn or hand-edited file differs.
TEST(LearnedMemory, MangledDocumentsReadAsTheirParsedValue)
{
    const QByteArray seed =
        R"({"*":{"ΟΥΖΟ 700ML":"D1001","2 κιβ φράουλες":"D1004","ΝΕΡΟ":"7"},"Κάβα Νίκος":{"ΟΥΖΟ 700ML":"D1001"},)"
        R"("Ήλιος":{"ΝΕΡΟ":"7"}})";
    const QByteArray pieces[] = {"\"", "\\", "{", "}",   "[",    "]",    ":",   ",",
                                 " ",  "0",  "-", "1.5", "null", "true", "\xCE"};
    std::mt19937 random(52);
    const auto pick = [&random](auto size) { return std::uniform_int_distribution<qsizetype>(0, size - 1)(random); };
    for (int round = 0; round < 5000; ++round) {
        QByteArray text = seed;
        for (int change = 1 + pick(3); change > 0; --change) {
            const qsizetype at = pick(text.size());
            if (pick(2) == 0)
                text.remove(at, 1 + pick(3));
            else
                text.insert(at, pieces[pick(std::size(pieces))]);
        }
        expectReadAsReference(text);
        if (testing::Test::HasFailure())
            return;
    }
}

// A large document is read in parts side by side, cut between scopes and
// inside the lines for everyone: cut inside a line, a code or a scope's
// name, torn, or with a line or a scope in more than one part, it reads as
// its parsed value.
TEST(LearnedMemory, ALargeDocumentReadsAsItsParsedValue)
{
    QByteArray large = "\xEF\xBB\xBF {\"*\":{";
    for (int k = 0; large.size() < (1 << 20); ++k)
        large += "\"ΓΡΑΜΜΗ " + QByteArray::number(k % 20000) + " \\\"{[,\":\"D" + QByteArray::number(k) + "\",";
    large += "\"ΤΕΛΟΣ\":7},";
    for (int k = 0; large.size() < (1 << 21); ++k)
        large += "\"Πελάτης \\\"" + QByteArray::number(k % 500) + "\":{\"ΓΡΑΜΜΗ " + QByteArray::number(k) + "\":\"D"
                 + QByteArray::number(k) + "\",\"x\":null},";
    large += "\"Πελάτης \\\"3\":5,\"last\":{}}\n";
    expectReadAsReference(large);
    const engine::Store::Learned learned = app::learnedFromText(large);
    EXPECT_EQ(learned.find(engine::everyoneScope)->size(), 20001);
    EXPECT_EQ(learned.size(), 1 + 499 + 1);

    std::mt19937 random(53);
    for (int round = 0; round < 20; ++round) {
        expectReadAsReference(testsupport::mangledJson(large, random, round));
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(LearnedMemory, TheStoreHoldsTheLinesAndSendersOfBothDocuments)
{
    const engine::Store store = app::learnedMemoryOf(R"({"*":{"ΟΥΖΟ":"9"},"Κάβα Νίκος":{"ΟΥΖΟ":"9"}})",
                                                     R"({"nikos@kava.gr":{"code":"C1","name":"Κάβα Νίκος"}})");
    EXPECT_EQ(store.learnedCode(QStringLiteral("Κάβα Νίκος"), QStringLiteral("ΟΥΖΟ")), QStringLiteral("9"));
    EXPECT_EQ(store.customerForAddress(u"nikos@kava.gr"),
              (engine::Customer{QStringLiteral("C1"), QStringLiteral("Κάβα Νίκος")}));
    const engine::Store none = app::learnedMemoryOf({}, {});
    EXPECT_TRUE(none.learned().isEmpty());
    EXPECT_TRUE(none.senders().isEmpty());
}

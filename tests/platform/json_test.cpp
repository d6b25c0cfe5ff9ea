#include "platform/json.h"

#include "tests/support/mangled_json.h"
#include "tests/support/small_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

using platform::Json;

TEST(Json, KeepsKeyOrderAndWholeAndFractionalNumbersApart)
{
    const QByteArray text = R"({"zeta":993,"alpha":993.0,"mid":[1,2.5,-0.0],"big":18446744073709551615})";
    const std::optional<Json> value = platform::parseJson(text);
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)["zeta"].is_number_integer());
    EXPECT_TRUE((*value)["alpha"].is_number_float());
    EXPECT_EQ(platform::encodeJson(*value), text);
}

TEST(Json, TextThatIsNotJsonHasNoValue)
{
    for (const char *text : {"", "{", "[1,]", "nan", "{'a': 1}", "\"\\ud800\"", "\"\xff\"", "1 2"})
        EXPECT_FALSE(platform::parseJson(text)) << text;
}

// Outside input nested past the limit is refused as it is read, before a value
// deep enough to run a 1 MB stack out of a recursive walk is built.
TEST(Json, NestingPastTheLimitIsNoJsonEvenOnASmallStack)
{
    const auto nested = [](int depth, char open, char close) {
        return QByteArray(depth, open) + QByteArray(depth, close);
    };
    const QByteArray mixed = QByteArray("{\"a\":").repeated(platform::jsonDepthLimit / 2)
                             + QByteArray("[").repeated(platform::jsonDepthLimit / 2 + 1) + "0"
                             + QByteArray("]").repeated(platform::jsonDepthLimit / 2 + 1)
                             + QByteArray("}").repeated(platform::jsonDepthLimit / 2);
    // Brackets inside strings, escaped quotes among them, nest nothing.
    const QByteArray quoted = "[\"\\\"" + QByteArray(100000, '[') + "\"]";
    testsupport::onSmallStack([&] {
        EXPECT_TRUE(platform::parseJson(nested(platform::jsonDepthLimit, '[', ']')));
        EXPECT_FALSE(platform::parseJson(nested(platform::jsonDepthLimit + 1, '[', ']')));
        EXPECT_FALSE(platform::parseJson(mixed));
        EXPECT_FALSE(platform::parseJson(nested(8192, '[', ']')));
        EXPECT_FALSE(platform::parseJson(QByteArray(400000, '[')));
        EXPECT_FALSE(platform::parseJson(QByteArray("{\"a\":").repeated(100000)));
        const std::optional<Json> text = platform::parseJson(quoted);
        ASSERT_TRUE(text);
        EXPECT_EQ((*text)[0].get<std::string>().size(), 100001u);
    });
}

namespace {

// nlohmann's own parser, the reference of every text read.
std::optional<Json> referenceParse(const QByteArray &text)
{
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    return value.is_discarded() ? std::nullopt : std::optional<Json>(std::move(value));
}

// Equal, and of the same kinds throughout: 1, 1u and 1.0 differ, so do 0.0
// and -0.0, and so does the order of the members.
bool identical(const Json &a, const Json &b)
{
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !identical(*x, *y))
                return false;
        return true;
    }
    if (a.is_array())
        return std::equal(a.begin(), a.end(), b.begin(), identical);
    if (a.is_number_float())
        return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

void expectReadAsReference(const QByteArray &text)
{
    const std::optional<Json> value = platform::parseJson(text);
    const std::optional<Json> reference = referenceParse(text);
    ASSERT_EQ(value.has_value(), reference.has_value()) << text.toPercentEncoding(" {}[]:,\"").toStdString();
    if (value) {
        EXPECT_TRUE(identical(*value, *reference)) << text.left(80).toStdString();
    }
}

}  // namespace

// The texts nlohmann's parser reads give the same values, member order and
// kinds of number; those it refuses are refused. A key that comes twice keeps
// its first place and its last value, also in objects past the size where
// pairs are compared one by one.
TEST(Json, ReadsEveryTextAsNlohmannsOwnParserDoes)
{
    QByteArray many = "{";
    for (int k = 0; k < 5000; ++k)
        many += "\"key" + QByteArray::number(k % 4999) + "\":" + QByteArray::number(k) + ",";
    many += "\"last\":{\"x\":1,\"x\":[{\"y\":2,\"y\":3}]}}";
    const QByteArray texts[] = {
        // objects, arrays, repeated keys
        R"({"b":1,"a":2,"b":3})",
        R"({"a":{"x":1},"b":[],"a":{"y":2},"a":"z"})",
        R"([{"k":1,"k":{"k":2,"k":3}},{"":0,"":null},[]])",
        many,
        "{}",
        "[]",
        "[[],{}]",
        "{\"a\":1,}",
        "[1,]",
        "[,1]",
        "{,}",
        "{\"a\" 1}",
        "{\"a\":}",
        "{1:2}",
        "[1 2]",
        "{\"a\":1",
        "[",
        "]",
        "{\"a\":1}}",
        // scalars and literals
        "true",
        "false",
        "null",
        "nul",
        "nullx",
        "True",
        "[true,false,null]",
        "\"plain\"",
        "",
        // space, byte-order mark, what follows the value
        " \t\r\n[ 1 , 2 ]\n ",
        "\xEF\xBB\xBF[1]",
        "\xEF\xBB[1]",
        " \xEF\xBB\xBF[1]",
        "[1]\x00",
        "1 2",
        "[1]x",
        "\v[1]",
        "\f1",
        // numbers
        "0",
        "-0",
        "-0.0",
        "0.0",
        "1.0",
        "1.5e3",
        "1E+2",
        "1e-2",
        "2.50",
        "01",
        "-01",
        "1.",
        ".5",
        "-",
        "+1",
        "1e",
        "1e+",
        "0x10",
        "1.5.5",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "1e308",
        "1e309",
        "-1e400",
        "1e-400",
        "-1e-400",
        "4e-320",
        "123456789012345678901234567890",
        "0.1",
        "1e0001",
        "[1.7976931348623159e308]",
        // strings: escapes, surrogates, control characters, UTF-8
        R"("\"\\\/\b\f\n\r\t")",
        R"("\u0041\u00e9\u20AC\ud83d\ude00")",
        R"("\u0000")",
        R"("\ud800")",
        R"("\udc00")",
        R"("\ud800\u0041")",
        R"("\ud800\udbff")",
        R"("\u12")",
        R"("\u12G4")",
        R"("\x")",
        "\"a\tb\"",
        "\"a\x01\"",
        "\"a\x7f\"",
        "\"\xCE\xB1\xCE\xB2\"",
        "\"\xC0\x80\"",
        "\"\xC1\xBF\"",
        "\"\xC2\x80\"",
        "\"\xE0\x9F\xBF\"",
        "\"\xE0\xA0\x80\"",
        "\"\xED\x9F\xBF\"",
        "\"\xED\xA0\x80\"",
        "\"\xEF\xBF\xBF\"",
        "\"\xF0\x8F\xBF\xBF\"",
        "\"\xF0\x90\x80\x80\"",
        "\"\xF4\x8F\xBF\xBF\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xFF\"",
        "\"\xCE\"",
        "\"\xE2\x82\"",
        "\"abc",
        "\"\\",
        "\xCE\xB1",
    };
    for (const QByteArray &text : texts)
        expectReadAsReference(text);
}

// Texts a byte or a few away from documents as the program writes them, the
// way a torn or hand-edited file differs: every one is read as nlohmann's
// parser reads it.
TEST(Json, ReadsMangledDocumentsAsNlohmannsOwnParserDoes)
{
    const QByteArray seeds[] = {
        R"({"*":{"ΟΥΖΟ 700ML":"D1001","2 κιβ φράουλες":"D1004"},"Κάβα Νίκος":{"ΟΥΖΟ 700ML":"D1001"}})",
        R"([{"id":"scan:1.jpg","t":"2025-03-09T09:00:00.000","n":2,"a":1,"f":1,"u":0,"i":[["D1001","Νερό",24,"2","ΚΙΒ"],["D2","x",1.5,"1,5","ΤΕΜ"]],"dl":"2025-03-10"}])",
        R"({"ids":["1","22",333,-4.5e-3,true,null,"\u00e9\ud83d\ude00\n"]})",
    };
    const QByteArray pieces[] = {"\"",   "\\",   "{",     "}",           "[", "]",   ":",    ",",    " ",
                                 "0",    "-",    ".",     "e",           "u", "\\u", "\xCE", "\xB1", "\xED\xA0\x80",
                                 "\x01", "null", "1e999", "\xEF\xBB\xBF"};
    std::mt19937 random(50);
    const auto pick = [&random](auto size) { return std::uniform_int_distribution<qsizetype>(0, size - 1)(random); };
    for (int round = 0; round < 20000; ++round) {
        QByteArray text = seeds[pick(std::size(seeds))];
        for (int change = 1 + pick(3); change > 0; --change) {
            const qsizetype at = pick(text.size());
            switch (pick(3)) {
            case 0:
                text.remove(at, 1 + pick(3));
                break;
            case 1:
                text.insert(at, pieces[pick(std::size(pieces))]);
                break;
            default:
                text[at] = pieces[pick(std::size(pieces))][0];
            }
        }
        expectReadAsReference(text);
        if (testing::Test::HasFailure())
            return;
    }
}

// A large object is read in two halves side by side: split inside a string, a
// nested value or at a member, torn, or with a key in both halves, it reads
// as nlohmann's parser reads it.
TEST(Json, ReadsALargeObjectAsNlohmannsOwnParserDoes)
{
    QByteArray large = "\xEF\xBB\xBF {";
    for (int k = 0; large.size() < (1 << 20) + 50000; ++k)
        large += "\"scope " + QByteArray::number(k % 700) + "\":{\"line, \\\"" + QByteArray::number(k) + "\\\" {[\":\"D"
                 + QByteArray::number(k) + "\",\"x\":[1,{\"y\":\"}\"}]},";
    large += "\"last\":0}\n";
    expectReadAsReference(large);
    std::mt19937 random(51);
    for (int round = 0; round < 30; ++round) {
        expectReadAsReference(testsupport::mangledJson(large, random, round));
        if (testing::Test::HasFailure())
            return;
    }
    // A comma after the middle that stands beside no member on one side.
    const QByteArray longValue = "\"" + QByteArray(1 << 20, 'v') + "\"";
    for (const QByteArray &text :
         {"{\"a\":" + longValue + ", }", "{\"a\":" + longValue + ",,\"b\":1}", "{\"a\":" + longValue + ",\n\"b\":1}",
          "{\"a\":[" + longValue + "],}", "{" + QByteArray(1 << 20, ' ') + ",\"b\":1}"})
        expectReadAsReference(text);
}

TEST(Json, EncodingNeverThrowsOnBrokenText)
{
    const Json value = std::string("a\xff"
                                   "b");
    EXPECT_EQ(platform::encodeJson(value), QByteArray("\"a\xEF\xBF\xBD"
                                                      "b\""));
}

TEST(Json, TextFormShowsStringsAsTheyAreAndEverythingElseAsJson)
{
    const struct {
        Json value;
        QString text;
    } cases[] = {
        {"Ούζο 700ml", QStringLiteral("Ούζο 700ml")},
        {"", QStringLiteral("")},
        {12, QStringLiteral("12")},
        {12.0, QStringLiteral("12.0")},
        {0.5, QStringLiteral("0.5")},
        {true, QStringLiteral("true")},
        {nullptr, QStringLiteral("null")},
        {Json::array({"a", 1}), QStringLiteral(R"(["a",1])")},
        {Json::object({{"b", 1}, {"a", "x"}}), QStringLiteral(R"({"b":1,"a":"x"})")},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(platform::textForm(value), text) << value.dump();
}

TEST(Json, Utf8ConversionRoundTripsGreekAndAstralText)
{
    const QString text = QStringLiteral("Καφές ☕ 𝄞");
    EXPECT_EQ(platform::fromUtf8(platform::toUtf8(text)), text);
    EXPECT_EQ(platform::toUtf8(QStringLiteral("ά")), "\xCE\xAC");
}

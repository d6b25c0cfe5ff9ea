#include "platform/json.h"

#include "tests/support/small_stack.h"

#include <gtest/gtest.h>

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

// Outside input nested past the limit is refused before the parser, which
// recurses per level, could run a 1 MB stack out.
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

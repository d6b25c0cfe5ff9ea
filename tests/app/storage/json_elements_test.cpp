/*
 * Checks that an array's text is split into elements that keep their exact spelling, and that
 * malformed text is refused as a whole.
 */
#include "app/storage/json_elements_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The elements' texts as found, or none when the text is refused.
std::optional<std::vector<std::string>> elements(const char *text)
{
    std::vector<std::string> found;
    // Each element arrives both as text and as parsed value, and the two must agree. Whatever was
    // collected before a refusal is dropped.
    const bool whole =
        app::forEachArrayElement(QByteArrayView(text), [&found](QByteArrayView element, platform::Json &&value) {
            EXPECT_EQ(platform::parseJson(element), value);
            found.push_back(element.toByteArray().toStdString());
        });
    return whole ? std::optional(found) : std::nullopt;
}

}  // namespace

TEST(JsonElements, SplitsAnArrayIntoItsElementsExactlyAsWritten)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(elements("[]"), List{});
    EXPECT_EQ(elements(" \r\n[ ]\t"), List{});
    EXPECT_EQ(elements("\xEF\xBB\xBF[1]"), List{"1"});
    // Spaces around an element are cut off, but -2.50e3 is not normalised, and a comma or bracket
    // inside a string does not end the element.
    EXPECT_EQ(elements(R"([1, -2.50e3 ,"a,]}",null,true])"), (List{"1", "-2.50e3", R"("a,]}")", "null", "true"}));
    EXPECT_EQ(elements(R"([{"a":"x\"]}","b":[1,{"c":[]}]} , [ [] ],"\\"])"),
              (List{R"({"a":"x\"]}","b":[1,{"c":[]}]})", "[ [] ]", R"("\\")"}));
}

TEST(JsonElements, RefusesWhatIsNoJsonArray)
{
    // Besides broken syntax, this covers valid JSON that is no array, text after the closing
    // bracket, a number too large for a double (1e400) and a string that is not valid UTF-8.
    const char *const refused[] = {
        "",    "{}",         "1",       "[",     "[1",      "[1,]",       "[,1]", "[1 2]",       "[1]]",    "[1] x",
        "[{]", "[{\"a\":1]", "[\"abc]", "[tru]", "[1e400]", "[\"\xff\"]", "[01]", "[{\"a\" 1}]", "[[1,2}]", "[1}",
    };
    for (const char *text : refused)
        EXPECT_FALSE(elements(text)) << text;
}

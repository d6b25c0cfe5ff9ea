/*
 * Checks how the raw value of a worksheet cell becomes text, as a number or as a date, and how a
 * format code is recognised as a date format. Each test walks a table of UTF-16 literals, turns
 * them into QStrings with text() and compares the result with the expected string, naming the
 * input on failure. Two fallbacks tie the conversions together: a value that does not parse as a
 * number comes back unchanged, and a number whose date would leave the years 1 to 9999 comes back
 * as number text. Nothing is shared between cases, so their order is free.
 */
#include "engine/xlsx_styles_p.h"
#include "engine/xlsx_values_p.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using engine::_date;
using engine::_number;

namespace {

// Holds pointers to string literals, which live as long as the program. They must pass through
// text() before a comparison, or addresses would be compared.
struct TextCase {
    const char16_t *value;
    const char16_t *expected;
};

// Reads up to the terminating zero, so a case cannot contain U+0000.
QString text(const char16_t *value)
{
    return QString::fromUtf16(value);
}

}  // namespace

TEST(XlsxNumberText, WholeNumbersLoseTheirPointAndOthersReadBackExactly)
{
    // The spelling matters as well as the value. 1e15 is read as a floating-point number and keeps
    // its ".0", while 9223372036854775807 consists of digits only and keeps them all, where a
    // double would round it to 9223372036854775808. Negative zero loses its sign in both
    // spellings.
    const TextCase cases[] = {
        {u"12.50", u"12.5"},
        {u"3.0", u"3"},
        {u"0012", u"12"},
        {u"007", u"7"},
        {u"+5", u"5"},
        {u"-0", u"0"},
        {u"-0.0", u"0"},
        {u"1E3", u"1000"},
        {u"12.0", u"12"},
        {u"-2.5", u"-2.5"},
        {u"0.30000000000000004", u"0.30000000000000004"},
        {u"0.000001", u"0.000001"},
        // Whole values from 10^15 keep ".0"; integers written as such stay exact within 64 bits.
        {u"1e15", u"1000000000000000.0"},
        {u"-123456789012345.5", u"-123456789012345.5"},
        {u"1e20", u"100000000000000000000.0"},
        {u"-0.0000012", u"-0.0000012"},
        {u"123.456", u"123.456"},
        {u"9223372036854775807", u"9223372036854775807"},
        {u"12345678901234567890", u"12345678901234567890"},  // past 64 bits: its digits, not a double's
        // Exponent notation outside 10^-6 ≤ |x| < 10^21.
        {u"1E-7", u"1e-07"},
        {u"1.5e-7", u"1.5e-07"},
        {u"1e21", u"1e+21"},
        {u"-1e21", u"-1e+21"},
        {u"2.5e-300", u"2.5e-300"},
        // Not numbers for the strict parser: the value as it is.
        {u"abc", u"abc"},
        {u"1e400", u"1e400"},
        {u"NaN", u"NaN"},
        {u"inf", u"inf"},
        {u" 5", u" 5"},
        {u"1,5", u"1,5"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(_number(text(value)), text(expected)) << text(value).toStdString();
}

TEST(XlsxDateText, SerialNumbersInBothDateSystems)
{
    // In the 1900 system day 0 is 1899-12-30, so 1 gives 1899-12-31 and 61 gives 1900-03-01. In
    // the 1904 system day 0 is 1904-01-01, 1462 days later, hence 43538 + 1462 = 45000 for the
    // same day. Only the 1900 system writes a value from 0 to below 1 as a bare time. Seconds are
    // rounded: 0.00001157407407 of a day is just under one second and must not become zero.
    const struct {
        const char16_t *value;
        bool date1904;
        const char16_t *expected;
    } cases[] = {
        {u"45000", false, u"2023-03-15 00:00:00"},
        {u"45000.75", false, u"2023-03-15 18:00:00"},
        {u"43538", true, u"2023-03-15 00:00:00"},
        {u"0.5", false, u"12:00:00"},
        {u"0.5", true, u"1904-01-01 12:00:00"},
        {u"0", false, u"00:00:00"},
        {u"0.00001157407407", false, u"00:00:01"},
        {u"1", false, u"1899-12-31 00:00:00"},
        {u"61", false, u"1900-03-01 00:00:00"},
        {u"-1", false, u"1899-12-29 00:00:00"},
        {u"45000.00001157408", false, u"2023-03-15 00:00:01"},
        {u"2958465.99999", false, u"9999-12-31 23:59:59"},
        // The year is written as a plain number.
        {u"-500000", false, u"531-01-16 00:00:00"},
        {u"-693593", false, u"1-01-01 00:00:00"},
        {u"abc", false, u"abc"},
        {u"1e400", false, u"1e400"},
    };
    // The date system belongs in the label, as 0.5 occurs under both.
    for (const auto &[value, date1904, expected] : cases)
        EXPECT_EQ(_date(text(value), date1904), text(expected)) << text(value).toStdString() << ' ' << date1904;
}

TEST(XlsxDateText, NumbersOutsideTheYearsOneTo9999StayNumbers)
{
    // 2958465 is 9999-12-31 and -693593 is 1-01-01, so the first two cases lie one day outside.
    // The last three exceed what a 64-bit day count can hold once they are doubles; the range has
    // to be judged before any conversion to an integer, which C++ leaves undefined for such
    // values.
    const struct {
        const char16_t *value;
        bool date1904;
        const char16_t *expected;
    } cases[] = {
        {u"2958466", false, u"2958466"},
        {u"-693594", false, u"-693594"},
        {u"-800000", true, u"-800000"},
        {u"3000000", true, u"3000000"},
        {u"1e300", false, u"1e+300"},
        {u"-1.7976931348623157e308", true, u"-1.7976931348623157e+308"},
        {u"9223372036854775807", false, u"9223372036854775807"},
    };
    for (const auto &[value, date1904, expected] : cases)
        EXPECT_EQ(_date(text(value), date1904), text(expected)) << text(value).toStdString();
}

TEST(XlsxDateFormats, DateLettersCountOnlyOutsideLiteralsSectionsAndEscapes)
{
    // Brackets are skipped, so the d of [Red] does not count, yet [h] does, being elapsed hours.
    // "General" overrules a date letter beside it, as in "d General". A quote that is never closed
    // starts no literal, so the letters after it count.
    const std::pair<const char16_t *, bool> cases[] = {
        {u"dd/mm/yyyy", true},       {u"h:mm", true},       {u"[$-408]d mmmm yyyy", true}, {u"[h]:mm:ss", true},
        {u"YYYY-MM-DD", true},       {u"0.00\"d\"", false}, {u"[Red]0.00", false},         {u"\\d0.00", false},
        {u"General", false},         {u"d General", false}, {u"#,##0.00 \"€\"", false},    {u"", false},
        {u"0.00\"unclosed d", true},
    };
    for (const auto &[code, isDate] : cases)
        EXPECT_EQ(engine::isDateFormatCode(text(code)), isDate) << text(code).toStdString();
}

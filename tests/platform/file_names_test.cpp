/*
 * Pins down two opposite treatments of a name that comes from elsewhere: safeFileName rewrites it
 * until it can serve as a file name, while pathInside changes nothing and gives no path unless the
 * name is already plain.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, SafeNamesKeepTextAndLoseWhatSystemsReserve)
{
    // Each reserved or control character becomes one underscore, so seven in a row give seven.
    // Dots and spaces at the end are cut, and a name left empty by that becomes a single
    // underscore. Device names match in either case on the part before the first dot, ignoring a
    // space there: "Aux .tar.gz" is prefixed, "COM10" is not.
    const struct {
        QString name, safe;
    } cases[] = {
        {QStringLiteral("Καφέ Μπαρ Δελφίνι.xlsx"), QStringLiteral("Καφέ Μπαρ Δελφίνι.xlsx")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
        {QStringLiteral("a\\b/c"), QStringLiteral("a_b_c")},
        {QStringLiteral(R"(<>:"|?*)"), QStringLiteral("_______")},
        {QStringLiteral("line\nbreak\ttab\x7f"), QStringLiteral("line_break_tab_")},
        {QStringLiteral("name. . "), QStringLiteral("name")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral(""), QStringLiteral("_")},
        {QStringLiteral("   "), QStringLiteral("_")},
        {QStringLiteral("CON"), QStringLiteral("_CON")},
        {QStringLiteral("nul.txt"), QStringLiteral("_nul.txt")},
        {QStringLiteral("Aux .tar.gz"), QStringLiteral("_Aux .tar.gz")},
        {QStringLiteral("com1"), QStringLiteral("_com1")},
        {QStringLiteral("LPT9.pdf"), QStringLiteral("_LPT9.pdf")},
        {QStringLiteral("COM¹"), QStringLiteral("_COM¹")},
        {QStringLiteral("CONSOLE.txt"), QStringLiteral("CONSOLE.txt")},
        {QStringLiteral("COM10"), QStringLiteral("COM10")},
        {QStringLiteral("ECON"), QStringLiteral("ECON")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(platform::safeFileName(name), safe) << name.toStdString();
}

TEST(FileNames, PathInsideAcceptsOnlyAPlainNameDirectlyInTheFolder)
{
    EXPECT_EQ(platform::pathInside(QStringLiteral("/data/scans"), QStringLiteral("20240501.jpg")),
              QStringLiteral("/data/scans/20240501.jpg"));
    // The folder's own trailing slash is not doubled, and a name may start with dots as long as it
    // is not "." or ".." itself.
    EXPECT_EQ(platform::pathInside(QStringLiteral("/data/scans/"), QStringLiteral("...jpg")),
              QStringLiteral("/data/scans/...jpg"));
    EXPECT_EQ(platform::pathInside(QStringLiteral("/"), QStringLiteral("x")), QStringLiteral("/x"));
    // The backslash counts as a separator on every platform.
    for (const QString &name :
         {QStringLiteral(""), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../stats.json"),
          QStringLiteral("sub/x.jpg"), QStringLiteral("/etc/passwd"), QStringLiteral("..\\stats.json")})
        EXPECT_EQ(platform::pathInside(QStringLiteral("/data/scans"), name), std::nullopt) << name.toStdString();
}

#include "platform/file_names.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FileNames, SafeNamesKeepTextAndLoseWhatSystemsReserve)
{
    const struct {
        QString name, safe;
    } cases[] = {
        {u"Καφέ Μπαρ Δελφίνι.xlsx"_s, u"Καφέ Μπαρ Δελφίνι.xlsx"_s},
        {u"../../etc/passwd"_s, u".._.._etc_passwd"_s},
        {u"a\\b/c"_s, u"a_b_c"_s},
        {uR"(<>:"|?*)"_s, u"_______"_s},
        {u"line\nbreak\ttab\x7f"_s, u"line_break_tab_"_s},
        {u"name. . "_s, u"name"_s},
        {u".."_s, u"_"_s},
        {u""_s, u"_"_s},
        {u"   "_s, u"_"_s},
        {u"CON"_s, u"_CON"_s},
        {u"nul.txt"_s, u"_nul.txt"_s},
        {u"Aux .tar.gz"_s, u"_Aux .tar.gz"_s},
        {u"com1"_s, u"_com1"_s},
        {u"LPT9.pdf"_s, u"_LPT9.pdf"_s},
        {u"COM¹"_s, u"_COM¹"_s},
        {u"CONSOLE.txt"_s, u"CONSOLE.txt"_s},
        {u"COM10"_s, u"COM10"_s},
        {u"ECON"_s, u"ECON"_s},
        {u".hidden"_s, u".hidden"_s},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(platform::safeFileName(name), safe) << name.toStdString();
}

TEST(FileNames, PathInsideAcceptsOnlyAPlainNameDirectlyInTheFolder)
{
    EXPECT_EQ(platform::pathInside(u"/data/scans"_s, u"20240501.jpg"_s), u"/data/scans/20240501.jpg"_s);
    EXPECT_EQ(platform::pathInside(u"/data/scans/"_s, u"...jpg"_s), u"/data/scans/...jpg"_s);
    EXPECT_EQ(platform::pathInside(u"/"_s, u"x"_s), u"/x"_s);
    for (const QString &name : {u""_s, u"."_s, u".."_s, u"../stats.json"_s, u"sub/x.jpg"_s, u"/etc/passwd"_s,
                               u"..\\stats.json"_s})
        EXPECT_EQ(platform::pathInside(u"/data/scans"_s, name), std::nullopt) << name.toStdString();
}

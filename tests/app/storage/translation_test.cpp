/*
 * Checks the table that maps Greek texts to English and the functions that look texts up, fill
 * numbered placeholders and write counts. The first two tests read the table straight from its
 * resource, so that faulty rows show; the others go through the i18n functions. The language is
 * one setting shared by the whole process, so what a lookup returns depends on the latest
 * i18n::use, and the fixture puts Greek back after each test.
 */
#include "app/storage/translation.h"

#include "app/storage/counts.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

using namespace app;

namespace {

class Translation : public testing::Test {
protected:
    // Without this, a test that ends in English would hand that language to whichever test runs
    // next.
    void TearDown() override { i18n::use(u"el"); }
};

struct Entry {
    QString greek;
    QString english;
};

// The table as the file holds it, without the loader's forgiveness.
std::vector<Entry> tableFile()
{
    QFile file(QStringLiteral(":/translations/en.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The last argument turns exceptions off: text that does not parse becomes a discarded value,
    // which fails the array check below instead of throwing.
    const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    EXPECT_TRUE(json.is_array());
    std::vector<Entry> entries;
    for (const auto &entry : json) {
        // The size is tested before the elements are indexed. A row of another shape is reported
        // and left out, so the remaining rows are still checked.
        const bool pair = entry.is_array() && entry.size() == 2 && entry[0].is_string() && entry[1].is_string();
        EXPECT_TRUE(pair) << entry.dump();
        if (pair)
            entries.push_back({QString::fromStdString(entry[0]), QString::fromStdString(entry[1])});
    }
    return entries;
}

// Returns a set, so order and repetition do not count: "{1} of {0}" matches "{0} of {1}", but a
// translation that drops {1} differs.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[0-9]+\\}"));
    QSet<QString> found;
    for (const auto &match : placeholder.globalMatch(text))
        found.insert(match.captured());
    return found;
}

}  // namespace

TEST_F(Translation, TableEntriesAreCompleteAndKeepTheirPlaceholders)
{
    // The Greek verb endings vanish in English; every other text has a translation.
    const QSet<QString> emptyInEnglish{QStringLiteral("ει"), QStringLiteral("ουν")};
    const auto entries = tableFile();
    ASSERT_FALSE(entries.empty());
    QSet<QString> keys;
    for (const auto &[greek, english] : entries) {
        const std::string row = greek.toStdString();
        EXPECT_FALSE(greek.isEmpty());
        EXPECT_FALSE(keys.contains(greek)) << "twice: " << row;
        keys.insert(greek);
        // The equality works both ways: a listed verb ending must have an empty translation, and
        // any other key must not.
        EXPECT_EQ(english.isEmpty(), emptyInEnglish.contains(greek)) << row;
        EXPECT_EQ(placeholders(greek), placeholders(english)) << row;
    }
}

TEST_F(Translation, OnlyTheKnownPairsShareAnEnglishText)
{
    // The reverse lookup of a shared text finds the first key; any further
    // sharing would make a translated label lead back to the wrong Greek one.
    const QSet<QString> shared{QStringLiteral("new"),           QStringLiteral("Cancel"),
                               QStringLiteral("{0} weeks ago"), QStringLiteral("{0} days ago"),
                               QStringLiteral("{0} pcs"),       QStringLiteral("{0} bx"),
                               QStringLiteral("pcs"),           QString()};
    // Rows are visited in file order, so this keeps the first Greek key of each English text, the
    // one the reverse lookup should find. The empty text is among the shared ones because both
    // verb endings translate to it.
    QHash<QString, QString> firstKey;
    for (const auto &[greek, english] : tableFile()) {
        if (firstKey.contains(english))
            EXPECT_TRUE(shared.contains(english)) << greek.toStdString() << " shares " << english.toStdString();
        else
            firstKey.insert(english, greek);
    }
}

TEST_F(Translation, TranslatesWholeTextsOnlyWhileEnglish)
{
    // The key "ουν" has an entry whose English is empty, and it must give that empty text, not
    // fall back to the Greek as a missing key does. A trailing space or other letter case makes a
    // different key.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("τώρα"), QStringLiteral("now")},
        {QStringLiteral("Κωδικός"), QStringLiteral("Code")},
        {QStringLiteral("Κωδικός πρόσβασης"), QStringLiteral("Password")},
        {QStringLiteral("Τεμάχια ανά κιβώτιο"), QStringLiteral("Pieces per box")},
        {QStringLiteral("ουν"), QString()},
        {QStringLiteral("Connectivity API"), QStringLiteral("Connectivity API")},
        // No entry, or not the exact key: stays as written.
        {QStringLiteral("Κάτι χωρίς μετάφραση"), QStringLiteral("Κάτι χωρίς μετάφραση")},
        {QStringLiteral("τώρα "), QStringLiteral("τώρα ")},
        {QStringLiteral("ΤΩΡΑ"), QStringLiteral("ΤΩΡΑ")},
        {QStringLiteral("ΝΕΟ"), QStringLiteral("ΝΕΟ")},
    };
    for (const auto &[greek, english] : cases) {
        // Each text is looked up in Greek first, where it must come back unchanged even if it has
        // an entry, then in English.
        i18n::use(u"el");
        EXPECT_EQ(i18n::tr(greek), greek);
        i18n::use(u"en");
        EXPECT_EQ(i18n::tr(greek), english) << greek.toStdString();
    }
}

TEST_F(Translation, OriginalLabelFindsTheFirstKeyOfAnEnglishText)
{
    // An empty text leads to "ει", the first of the two endings without English. "cancel" differs
    // from "Cancel" in case, so it is not found and comes back as given.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Cancel"), QStringLiteral("Άκυρο")},
        {QStringLiteral("new"), QStringLiteral("νέο")},
        {QStringLiteral("{0} weeks ago"), QStringLiteral("πριν {0} εβδομάδες")},
        {QStringLiteral("{0} days ago"), QStringLiteral("πριν {0} ημέρες")},
        {QStringLiteral("{0} pcs"), QStringLiteral("{0} τεμ")},
        {QString(), QStringLiteral("ει")},
        {QStringLiteral("Inbox"), QStringLiteral("Εισερχόμενα")},
        {QStringLiteral("cancel"), QStringLiteral("cancel")},
    };
    i18n::use(u"en");
    for (const auto &[english, greek] : cases)
        EXPECT_EQ(i18n::originalLabel(english), greek) << english.toStdString();
    // In Greek the labels on show are the keys already, so nothing is looked up and even a known
    // English text stays as it is.
    i18n::use(u"el");
    EXPECT_EQ(i18n::originalLabel(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
}

TEST_F(Translation, TrfTranslatesTheTemplateButNeverTheValues)
{
    i18n::use(u"el");
    EXPECT_EQ(i18n::trf(QStringLiteral("{0} έλεγχος"), 3), QStringLiteral("3 έλεγχος"));
    // The verb ending goes in as a value, so the caller translates it first. In Greek it completes
    // "θέλουν"; in English it is empty and the template gives "2 need review".
    EXPECT_EQ(i18n::trf(QStringLiteral("{0} θέλ{1} έλεγχο"), 2, i18n::tr(QStringLiteral("ουν"))),
              QStringLiteral("2 θέλουν έλεγχο"));
    i18n::use(u"en");
    EXPECT_EQ(i18n::trf(QStringLiteral("{0} έλεγχος"), 3), QStringLiteral("3 review"));
    EXPECT_EQ(i18n::trf(QStringLiteral("{0} θέλ{1} έλεγχο"), 2, i18n::tr(QStringLiteral("ουν"))),
              QStringLiteral("2 need review"));
    // "Άκυρο" has an English entry of its own, yet as a value it stays Greek; only the template
    // around it changes.
    EXPECT_EQ(i18n::trf(QStringLiteral("Σφάλμα: {0}"), QStringLiteral("Άκυρο")), QStringLiteral("Error: Άκυρο"));
    // A negative number keeps its sign, and an optional without a value fills its place with
    // nothing instead of leaving {1} standing.
    EXPECT_EQ(i18n::trf(QStringLiteral("{0}|{1}"), qint64(-7), std::optional<QString>()), QStringLiteral("-7|"));
}

TEST_F(Translation, FillsNumberedPlaceholders)
{
    struct Case {
        QString text;
        QStringList values;
        QString expected;
    };
    // A number with no value leaves its placeholder in place: with two values, {2} stays. Leading
    // zeros are accepted, so {01} takes the second value, and a number too large for an integer is
    // left as text. In {{0}} just the inner part is replaced, giving {a}.
    const Case cases[] = {
        {QStringLiteral("{0} {1} {2}"), {QStringLiteral("α"), QStringLiteral("β")}, QStringLiteral("α β {2}")},
        {QStringLiteral("{1}{0}{1}"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("bab")},
        {QStringLiteral("{01}"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("b")},
        {QStringLiteral("{99999999999999999999} {0}"),
         {QStringLiteral("a")},
         QStringLiteral("{99999999999999999999} a")},
        {QStringLiteral("{} {x} {0 {-1} {{0}} {0"), {QStringLiteral("a")}, QStringLiteral("{} {x} {0 {-1} {a} {0")},
        // A value that looks like a placeholder is not filled again.
        {QStringLiteral("{0}{1}"), {QStringLiteral("{1}"), QStringLiteral("b")}, QStringLiteral("{1}b")},
        // Only ASCII digits number a placeholder.
        {QStringLiteral("{٣}"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
         QStringLiteral("{٣}")},
        {QStringLiteral("χωρίς"), {}, QStringLiteral("χωρίς")},
        {QString(), {QStringLiteral("a")}, QString()},
    };
    for (const auto &[text, values, expected] : cases)
        EXPECT_EQ(i18n::fillPlaceholders(text, values), expected) << text.toStdString();
}

TEST_F(Translation, UseSetsOnlyEnglishOrGreekAndTellsOfChanges)
{
    QStringList heard;
    // The lambda holds a reference to the local list, so the connection is cut before the test
    // ends; TearDown calls use() once more after that.
    const auto connection = QObject::connect(&i18n::languageNotifier(), &i18n::LanguageNotifier::changed,
                                             [&](const QString &language) { heard.append(language); });
    // Starting from Greek, the seven calls change the language four times: to en, to el by "EN",
    // to en again and to el by the empty text. The repeats, and "de" while Greek is set, give no
    // signal.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"en", u"en"}, {u"en", u"en"}, {u"EN", u"el"}, {u"de", u"el"}, {u"en", u"en"}, {u"", u"el"}, {u"el", u"el"},
    };
    for (const auto &[given, set] : cases) {
        EXPECT_EQ(i18n::use(QStringView(given)), QStringView(set));
        EXPECT_EQ(i18n::language(), QStringView(set));
    }
    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("en"), QStringLiteral("el"), QStringLiteral("en"), QStringLiteral("el")}));
    // normalise() maps a code without setting it, and the match is exact, so "En" counts as Greek.
    EXPECT_EQ(i18n::normalise(u"en"), u"en");
    EXPECT_EQ(i18n::normalise(u"En"), u"el");
    QObject::disconnect(connection);
}

TEST_F(Translation, CountsTakeTheSingularForOneAndTheLanguagesGrouping)
{
    // {0} takes the grouped count and {1} the extra argument, here "!". Zero takes the plural
    // form, and only 1 the singular.
    const QString one = QStringLiteral("{0} είδος στον κατάλογο{1}");
    const QString many = QStringLiteral("{0} είδη στον κατάλογο{1}");
    const struct {
        qint64 count;
        const char16_t *language;
        QString shown;
    } cases[] = {
        {1, u"el", QStringLiteral("1 είδος στον κατάλογο!")},
        {0, u"el", QStringLiteral("0 είδη στον κατάλογο!")},
        {999, u"el", QStringLiteral("999 είδη στον κατάλογο!")},
        {1000, u"el", QStringLiteral("1.000 είδη στον κατάλογο!")},
        {20000, u"el", QStringLiteral("20.000 είδη στον κατάλογο!")},
        {1234567, u"el", QStringLiteral("1.234.567 είδη στον κατάλογο!")},
        // Without an English entry the Greek stays, the grouping follows the language.
        {20000, u"en", QStringLiteral("20,000 είδη στον κατάλογο!")},
    };
    for (const auto &c : cases) {
        i18n::use(c.language);
        EXPECT_EQ(i18n::trCount(c.count, one, many, QStringLiteral("!")), c.shown);
    }
    // No language is set here: the last case left English in force, hence the comma.
    EXPECT_EQ(i18n::countText(-1500), QStringLiteral("-1,500"));
    i18n::use(u"en");
    // Singular and plural are separate keys with entries of their own, so the form is picked
    // before the translation: 1 finds "{0} item".
    EXPECT_EQ(i18n::trCount(1, QStringLiteral("{0} είδος"), QStringLiteral("{0} είδη")), QStringLiteral("1 item"));
    EXPECT_EQ(i18n::trCount(20000, QStringLiteral("{0} πελάτης"), QStringLiteral("{0} πελάτες")),
              QStringLiteral("20,000 customers"));
}

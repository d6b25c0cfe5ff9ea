/*
 * Checks the help search, which folds a free-text question, scores the topics by their keywords
 * and answers with the best topic and some related ones, or with the starter topics when nothing
 * scores. The tests go from the folding to the shipped table behind brevantoHelp(), then to a
 * small hand-made table whose scores can be counted on paper, and last to the parser's refusals.
 * idsOf and bestOf reduce the entry pointers in a result to ids, so that expectations are plain
 * strings and a failure prints readable names.
 */
#include "help/help_engine.h"
#include "help/help_topics_p.h"

#include "base/maker_contact.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using help::brevantoHelp;
using help::HelpEngine;
using help::HelpEntry;
using help::HelpResult;

// Keeps the order of the entries, which the tests compare as well: related topics are ranked and
// starters have a fixed sequence. The pointers must not be null.
QStringList idsOf(const QList<const HelpEntry *> &entries)
{
    QStringList ids;
    for (const HelpEntry *entry : entries)
        ids.append(entry->id);
    return ids;
}

// A missing best topic becomes an empty string, so an unexpected miss is reported as a mismatch
// and does not dereference null.
QString bestOf(const HelpResult &result)
{
    return result.best ? result.best->id : QString();
}

// The starters of the shipped table in the order they are offered; a change to that list has to be
// made here too.
const QStringList starters{QStringLiteral("open_order"), QStringLiteral("yellow"), QStringLiteral("export"),
                           QStringLiteral("email_setup"), QStringLiteral("catalogue")};

TEST(HelpNorm, FoldsCaseAccentsSigmaAndEveryOtherRun)
{
    // A run of characters that are neither letters nor digits becomes one space, and none is left
    // at either end: "τεμ/κιβ…2 κιβ." gives four words. The final ς turns into σ, so a word
    // matches wherever its ending falls. ΐ loses both of its marks. The last case expects
    // QString() because Qt treats a null string and an empty one as equal.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  Εξαγωγή σε EXCEL;!  "), QStringLiteral("εξαγωγη σε excel")},
        {QStringLiteral("ΐ ΰ ϊ ϋ Άλλος"), QStringLiteral("ι υ ι υ αλλοσ")},
        {QStringLiteral("τεμ/κιβ…2 κιβ."), QStringLiteral("τεμ κιβ 2 κιβ")},
        // Decomposed accents fold like typed ones, and Latin letters lose theirs as Greek ones do.
        {QStringLiteral("ενημε\u0301ρωση"), QStringLiteral("ενημερωση")},
        {QStringLiteral("€ 😀 ñ"), QStringLiteral("n")},
        {QStringLiteral("€ 😀"), QString()},
    };
    for (const auto &[text, key] : cases)
        EXPECT_EQ(help::helpNorm(text), key) << text.toStdString();
}

// The shipped table answers: question, best topic, its score, related topics.
TEST(BrevantoHelp, QuestionsFindTheirTopics)
{
    struct Case {
        QString question;
        QString best;
        // The expected scores here and in the hand-made table fit two points for each matched word
        // of a keyword, multiplied by the topic's weight. Changing a weight or a keyword in the
        // shipped table can therefore change these numbers.
        int score;
        QStringList related;
    };
    // The first two questions differ only in case and accents, so they must reach the same score.
    const Case cases[] = {
        {QStringLiteral("Εξαγωγή σε EXCEL"), QStringLiteral("export"), 12, {}},
        {QStringLiteral("εξαγωγη σε excel"), QStringLiteral("export"), 12, {}},
        // A phrase whose last word is cut matches the word written out.
        {QStringLiteral("διπλή παραγγελία"), QStringLiteral("duplicate"), 6, {QStringLiteral("open_order")}},
        {QStringLiteral("Ιστορικό πελάτη"), QStringLiteral("stats"), 6, {QStringLiteral("customer")}},
        {QStringLiteral("ενημε\u0301ρωση"), QStringLiteral("update"), 2, {}},
        // Words of three letters match only as themselves.
        {QStringLiteral("AI"), QStringLiteral("ai"), 2, {}},
        {QStringLiteral("pdf"), QStringLiteral("scan"), 2, {}},
        // A tie keeps table order: both hold the phrase «τεμ κιβ».
        {QStringLiteral("τεμ κιβ"), QStringLiteral("catalogue"), 4, {QStringLiteral("quantity")}},
    };
    for (const Case &c : cases) {
        const HelpResult result = brevantoHelp().ask(c.question);
        EXPECT_EQ(bestOf(result), c.best) << c.question.toStdString();
        EXPECT_EQ(result.score, c.score) << c.question.toStdString();
        EXPECT_EQ(idsOf(result.related), c.related) << c.question.toStdString();
    }
}

TEST(BrevantoHelp, NothingFittingOffersTheStarters)
{
    // Four ways to match nothing: no text, text that folds to nothing, a phrase with its space
    // missing, and words that merely begin with short keywords such as "ai" and "pdf".
    for (const QString &question :
         {QString(), QStringLiteral("  ;-) ?! "), QStringLiteral("τεμκιβ"), QStringLiteral("aim pdfs erps")}) {
        const HelpResult result = brevantoHelp().ask(question);
        // The starters arrive in related while best is null, so code that shows a result has to
        // test best before using it.
        EXPECT_EQ(result.best, nullptr) << question.toStdString();
        EXPECT_EQ(idsOf(result.related), starters) << question.toStdString();
    }
    EXPECT_EQ(idsOf(brevantoHelp().starterEntries()), starters);
}

TEST(BrevantoHelp, EveryTopicHasBothLanguagesAndTheMakersContact)
{
    const QList<HelpEntry> &entries = brevantoHelp().entries();
    // Stops the test if topics are missing, since an empty table would pass the loop below
    // unnoticed. The number has to be updated whenever a topic is added or removed.
    ASSERT_EQ(entries.size(), 34);
    for (const HelpEntry &entry : entries) {
        for (const help::HelpText &text : {entry.greek, entry.english}) {
            EXPECT_FALSE(text.title.isEmpty()) << entry.id.toStdString();
            EXPECT_FALSE(text.body.isEmpty()) << entry.id.toStdString();
            // A brace left in a body would mean a placeholder that never received its value, such
            // as the site or the telephone number checked further down.
            EXPECT_FALSE(text.body.contains(u'{')) << entry.id.toStdString();
        }
        EXPECT_TRUE(entry.weight == 1 || entry.weight == 2) << entry.id.toStdString();
    }
    // Finds a topic by id and returns a copy of it. The id has to be in the table, because the
    // search result is dereferenced directly.
    const auto topic = [&entries](const char *id) {
        return *std::find_if(entries.cbegin(), entries.cend(),
                             [id](const HelpEntry &entry) { return entry.id == QLatin1String(id); });
    };
    // The bodies keep their backslashes.
    EXPECT_TRUE(topic("export").greek.body.contains(QStringLiteral("Έγγραφα\\Παραγγελίες Excel")));
    EXPECT_TRUE(topic("export").english.body.contains(QStringLiteral("Documents\\Excel Orders")));
    EXPECT_EQ(topic("export").action, QStringLiteral("settings:export"));
    // A topic without an action has no value at all, which is different from an empty string.
    EXPECT_EQ(topic("what").action, std::nullopt);
    // The expected text is assembled from the same base functions that supply the contact data, so
    // new contact data needs no change here.
    EXPECT_TRUE(topic("install").greek.body.startsWith(QStringLiteral("Κατεβάστε το Brevanto από το ")
                                                       + base::makerSite() + QStringLiteral(" → Λήψεις")));
    EXPECT_TRUE(topic("support").greek.body.endsWith(QStringLiteral("Email ") + base::supportEmail()
                                                     + QStringLiteral(" · τηλέφωνο ") + base::supportPhone() + u'.'));
    // The English text puts the country code before the number; the Greek one gives the number as
    // it is.
    EXPECT_TRUE(topic("support").english.body.endsWith(QStringLiteral(" · phone +30 ") + base::supportPhone() + u'.'));
}

// Builds a topic with only the fields that scoring needs. The default title "x" occurs in no
// question of these tests, so it adds no points unless a test passes a title of its own.
HelpEntry entry(const char *id, QStringList keywords, int weight = 1, const char *title = "x")
{
    HelpEntry made;
    made.id = QString::fromLatin1(id);
    made.greek.title = made.english.title = QString::fromLatin1(title);
    made.keywords = std::move(keywords);
    made.weight = weight;
    return made;
}

// Related topics score at least a third of the best; only the second to the
// fourth are offered, in score order and, among equal scores, table order.
TEST(HelpEngine, RelatedTopicsFollowTheThirdRule)
{
    // For the five-word question "best" gets 12: three keywords at 2 points, doubled by its
    // weight. A third of that is 4, which the four topics named "four" each reach, by two keywords
    // or one two-word phrase; "delt" counts because it begins "delta". "three" gets 2 for its
    // keyword and 1 for its title, so it stays out although it comes first. Only three places
    // exist, so fourD is dropped.
    const HelpEngine engine(
        {entry("three", {QStringLiteral("delta")}, 1, "Deltas"),
         entry("best", {QStringLiteral("alpha"), QStringLiteral("bravo"), QStringLiteral("charlie")}, 2),
         entry("fourA", {QStringLiteral("delta"), QStringLiteral("echo")}),
         entry("fourB", {QStringLiteral("echo"), QStringLiteral("delt")}),
         entry("fourC", {QStringLiteral("delta echo")}),
         entry("fourD", {QStringLiteral("echo"), QStringLiteral("alpha")})},
        {QStringLiteral("best"), QStringLiteral("missing")});
    const HelpResult result = engine.ask(QStringLiteral("alpha bravo charlie delta echo"));
    EXPECT_EQ(bestOf(result), QStringLiteral("best"));
    EXPECT_EQ(result.score, 12);
    EXPECT_EQ(idsOf(result.related),
              (QStringList{QStringLiteral("fourA"), QStringLiteral("fourB"), QStringLiteral("fourC")}));
    // With the best at 12, a topic at 3 is not related.
    const HelpResult lower = engine.ask(QStringLiteral("alpha bravo charlie delta"));
    EXPECT_EQ(bestOf(lower), QStringLiteral("best"));
    EXPECT_TRUE(lower.related.isEmpty());
    // A keyword counts once, however often the question repeats it.
    EXPECT_EQ(engine.ask(QStringLiteral("delta delta delta")).score, 3);
    // The starter id "missing" names no topic in the table; it is left out without an error.
    EXPECT_EQ(idsOf(engine.starterEntries()), QStringList{QStringLiteral("best")});
}

TEST(HelpTopics, AMalformedTableIsRefused)
{
    // JSON of the wrong shape and text that is not JSON end in the same exception type, so a
    // caller needs only one handler.
    EXPECT_THROW(help::parseHelpTopics("[{\"id\": 3}]"), std::runtime_error);
    EXPECT_THROW(help::parseHelpTopics("not json"), std::runtime_error);
}

}  // namespace

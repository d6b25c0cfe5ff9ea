/*
 * Checks how Greek phrases become order updates and how those updates change the lines of an
 * order. The phrase tests pin what parseSpoken returns, and the applyVoice tests then run such an
 * update against lines that are already there. numbersToDigits and the word tables have tests of
 * their own, so that a wrong number word or table entry shows up apart from the parsing. The
 * helpers at the top turn updates and lists of lines into readable text for failures.
 */
#include "engine/spoken_order.h"
#include "engine/spoken_order_words_p.h"
#include "engine/text_keys.h"

#include <gtest/gtest.h>
#include <ostream>

namespace engine {

// Gives one text such as [«1 ούζο», «2 τσίπουρο»], and [] for no lines, so that two lists can be
// compared and printed in one go.
static std::string shown(const QStringList &lines)
{
    std::string text = "[";
    // A size above 1 means that something follows the opening bracket, so a comma is due before
    // the next line.
    for (const QString &line : lines)
        text += (text.size() > 1 ? ", «" : "«") + line.toStdString() + "»";
    return text + "]";
}

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of VoiceUpdate and out of the unnamed one below. Flags and optionals that are not set are left
// out of the text.
void PrintTo(const VoiceUpdate &update, std::ostream *out)
{
    *out << "{customer «" << update.customer.toStdString() << "», lines " << shown(update.lines);
    if (update.undoLast)
        *out << ", undoLast";
    if (update.clearAll)
        *out << ", clearAll";
    if (update.done)
        *out << ", done";
    // Tests whether a quantity is present, not whether it has text: a present but empty one prints
    // as «».
    if (update.qty)
        *out << ", qty «" << update.qty->toStdString() << "»";
    if (update.unit)
        *out << ", unit «" << update.unit->toStdString() << "»";
    if (update.replaceLast)
        *out << ", replaceLast";
    *out << "}";
}

namespace {

// Fields that an entry does not name keep their defaults, so each case also checks that the parser
// set nothing else.
struct PhraseCase {
    QString phrase;
    VoiceUpdate expected;
};

TEST(ParseSpoken, ReadsPhrases)
{
    // The correction word όχι shows how the rest of a phrase decides the result: alone it undoes
    // the last line, with a number it sets qty, with a unit too it sets both, and with an item it
    // gives a full line plus replaceLast. A number before a measure belongs to the item, so in
    // "ενάμισι κιβώτιο ούζο ενάμισι λίτρο" the first 1,5 is the quantity and the second becomes
    // the size 1,5L.
    const PhraseCase cases[] = {
        // Order lines: quantity first, unit word after it, sizes glued to their numbers.
        {QStringLiteral("δύο κιβώτια martini bianco και ένα barzini"),
         {.lines = {QStringLiteral("2 κιβώτια martini bianco"), QStringLiteral("1 barzini")}}},
        {QStringLiteral("θέλω τρία ούζο επτακόσια μλ και δύο κιβώτια τσίπουρο"),
         {.lines = {QStringLiteral("3 ούζο 700ml"), QStringLiteral("2 κιβώτια τσίπουρο")}}},
        {QStringLiteral("έξι μπουκάλια ούζο 700 ml"), {.lines = {QStringLiteral("6 τεμάχια ούζο 700ml")}}},
        {QStringLiteral("ενάμισι κιβώτιο ούζο ενάμισι λίτρο"), {.lines = {QStringLiteral("1,5 κιβώτια ούζο 1,5L")}}},
        {QStringLiteral("ένα βότκα σαράντα τοις εκατό"), {.lines = {QStringLiteral("1 βότκα 40%")}}},
        {QStringLiteral("Ένα Ούζο, ΔΥΟ Τσίπουρο!"),
         {.lines = {QStringLiteral("1 Ούζο"), QStringLiteral("2 Τσίπουρο")}}},
        {QStringLiteral("θα ήθελα παρακαλώ δύο ούζο"), {.lines = {QStringLiteral("2 ούζο")}}},
        {QStringLiteral("δύο κιβώτια ούζο τεμάχια"), {.lines = {QStringLiteral("2 κιβώτια ούζο")}}},
        // A quantity after the item closes it at the next word.
        {QStringLiteral("ούζο δύο τσίπουρο τρία"), {.lines = {QStringLiteral("2 ούζο"), QStringLiteral("3 τσίπουρο")}}},
        {QStringLiteral("δύο ούζο τρία τσίπουρο"), {.lines = {QStringLiteral("2 ούζο"), QStringLiteral("3 τσίπουρο")}}},
        {QStringLiteral("ρούμι και κόλα δύο κιβώτια"), {.lines = {QStringLiteral("2 κιβώτια ρούμι και κόλα")}}},
        {QStringLiteral("κιβώτιο ούζο"), {.lines = {QStringLiteral("1 κιβώτια ούζο")}}},
        {QStringLiteral("ούζο κιβώτια"), {.lines = {QStringLiteral("1 κιβώτια ούζο")}}},
        {QStringLiteral("ένα ένα"), {.lines = {QStringLiteral("1 1")}}},
        // A quantity with no words makes no line.
        {QStringLiteral("δύο κιβώτια"), {}},
        // ΟΥΖΟ and 1 are neither done words nor filler words.
        {QStringLiteral("αυτά και ένα ούζο"), {.lines = {QStringLiteral("αυτά"), QStringLiteral("1 ούζο")}}},
        // Customer: the accent of πελάτη is required.
        {QStringLiteral("πελάτης Ωμέγα"), {.customer = QStringLiteral("Ωμέγα")}},
        {QStringLiteral("για τον πελάτη: Άλφα "), {.customer = QStringLiteral("Άλφα")}},
        {QStringLiteral("πελάτη\u00a0Γάμμα"), {.customer = QStringLiteral("Γάμμα")}},
        {QStringLiteral("ΠΕΛΆΤΗΣ Βήτα και δύο ούζο"), {.customer = QStringLiteral("Βήτα και δύο ούζο")}},
        {QStringLiteral("πελατης Άλφα"), {.lines = {QStringLiteral("πελατης Άλφα")}}},
        // Commands.
        {QStringLiteral("σβήσε το τελευταίο"), {.undoLast = true}},
        {QStringLiteral("βγάλε το ούζο"), {.undoLast = true}},
        {QStringLiteral("σβήσε τα όλα"), {.clearAll = true}},
        {QStringLiteral("από την αρχή"), {.clearAll = true}},
        {QStringLiteral("αυτά είναι"), {.done = true}},
        {QStringLiteral("τέλος."), {.done = true}},
        {QStringLiteral("τίποτα άλλο"), {.done = true}},
        {QStringLiteral("όχι"), {.undoLast = true}},
        {QStringLiteral("όχι, τρία"), {.qty = QStringLiteral("3")}},
        {QStringLiteral("λάθος, όχι, τρία τεμάχια"), {.qty = QStringLiteral("3"), .unit = QStringLiteral("τεμάχια")}},
        {QStringLiteral("όχι δέκα τεμάχια κιβώτια"), {.qty = QStringLiteral("10"), .unit = QStringLiteral("κιβώτια")}},
        {QStringLiteral("όχι, τρία κιβώτια ούζο"), {.lines = {QStringLiteral("3 κιβώτια ούζο")}, .replaceLast = true}},
        // Nothing said.
        {QStringLiteral(""), {}},
        {QStringLiteral(" \u00a0\t"), {}},
        {QStringLiteral(", . ; ! ?"), {}},
        {QStringLiteral("εεε"), {}},
    };
    for (const PhraseCase &c : cases) {
        SCOPED_TRACE(c.phrase.toStdString());
        EXPECT_EQ(parseSpoken(c.phrase), c.expected);
    }
}

// The phrase goes through parseSpoken first, so a failing case may come from either function.
struct ApplyCase {
    QStringList before;
    QString phrase;
    QStringList after;
};

// A correction touches the last line alone. With "2 κιβώτια martini bianco" last, "όχι, τρία"
// changes 2 to 3 and keeps the unit, "όχι, τρία τεμάχια" changes both, and naming an item replaces
// the whole line. On an empty order a bare quantity has nothing to correct and is dropped, while a
// correction with an item is added as a new line.
TEST(ApplyVoice, AppliesSpokenUpdates)
{
    // The first line is there to show that corrections leave earlier lines alone.
    const QStringList martini{QStringLiteral("1 ούζο"), QStringLiteral("2 κιβώτια martini bianco")};
    const ApplyCase cases[] = {
        {martini, QStringLiteral("όχι, τρία"), {QStringLiteral("1 ούζο"), QStringLiteral("3 κιβώτια martini bianco")}},
        {martini,
         QStringLiteral("όχι, τρία τεμάχια"),
         {QStringLiteral("1 ούζο"), QStringLiteral("3 τεμάχια martini bianco")}},
        {martini,
         QStringLiteral("όχι, τρία κιβώτια ούζο"),
         {QStringLiteral("1 ούζο"), QStringLiteral("3 κιβώτια ούζο")}},
        {martini, QStringLiteral("όχι"), {QStringLiteral("1 ούζο")}},
        {martini, QStringLiteral("σβήσε το τελευταίο"), {QStringLiteral("1 ούζο")}},
        {martini, QStringLiteral("σβήσε τα όλα"), {}},
        {martini,
         QStringLiteral("δύο τσίπουρο"),
         {QStringLiteral("1 ούζο"), QStringLiteral("2 κιβώτια martini bianco"), QStringLiteral("2 τσίπουρο")}},
        {martini, QStringLiteral("πελάτης Ωμέγα"), martini},
        {martini, QStringLiteral("τέλος"), martini},
        // A last line without a quantity keeps all of its text.
        {{QStringLiteral("ούζο")}, QStringLiteral("όχι, δύο κιβώτια"), {QStringLiteral("2 κιβώτια ούζο")}},
        {{QStringLiteral("4 κιβώτια")}, QStringLiteral("όχι πέντε"), {QStringLiteral("5 κιβώτια")}},
        {{}, QStringLiteral("όχι, τρία"), {}},
        {{}, QStringLiteral("όχι, τρία κιβώτια ούζο"), {QStringLiteral("3 κιβώτια ούζο")}},
        {{}, QStringLiteral("σβήσε"), {}},
    };
    for (const ApplyCase &c : cases) {
        SCOPED_TRACE(shown(c.before) + " + «" + c.phrase.toStdString() + "»");
        EXPECT_EQ(shown(applyVoice(c.before, parseSpoken(c.phrase))), shown(c.after));
    }
}

// The update is built by hand to combine clearAll with a line and a quantity: neither the old line
// nor the new one may be left.
TEST(ApplyVoice, ClearingIgnoresTheRestOfTheUpdate)
{
    const VoiceUpdate update{.lines = {QStringLiteral("1 ούζο")}, .clearAll = true, .qty = QStringLiteral("2")};
    EXPECT_TRUE(applyVoice({QStringLiteral("3 τσίπουρο")}, update).isEmpty());
}

// Number words add up from large to small, so "εκατόν είκοσι πέντε" is 100 + 20 + 5 = 125, and a
// number before χίλια multiplies it: 2 × 1000 + 300 + 40 + 5 = 2345. Words that do not combine
// stay separate numbers, as in "10 5" and "20 10". Runs of white space, the no-break space and
// U+2028 included, come out as one blank.
TEST(NumbersToDigits, JoinsNumberWords)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("εκατόν είκοσι πέντε"), QStringLiteral("125")},
        {QStringLiteral("χίλια πεντακόσια"), QStringLiteral("1500")},
        {QStringLiteral("δύο χίλια"), QStringLiteral("2000")},
        {QStringLiteral("δύο χίλια τριακόσια σαράντα πέντε"), QStringLiteral("2345")},
        {QStringLiteral("εκατό χίλια"), QStringLiteral("100000")},
        {QStringLiteral("χίλιες διακόσιες"), QStringLiteral("1200")},
        {QStringLiteral("είκοσι τέσσερα"), QStringLiteral("24")},
        {QStringLiteral("δέκα πέντε"), QStringLiteral("10 5")},
        {QStringLiteral("ένα ένα"), QStringLiteral("1 1")},
        {QStringLiteral("είκοσι δέκα"), QStringLiteral("20 10")},
        {QStringLiteral("ΜΗΔΕΝ"), QStringLiteral("0")},
        {QStringLiteral("ένα κιβώτιο"), QStringLiteral("1 κιβώτιο")},
        {QStringLiteral("ενάμισι λίτρο"), QStringLiteral("1,5 λίτρο")},
        {QStringLiteral("μισό κιλό"), QStringLiteral("0,5 κιλό")},
        {QStringLiteral("  δυο \u00a0 ούζο\u2028τρία "), QStringLiteral("2 ούζο 3")},
        // A mark attached to the word hides the number.
        {QStringLiteral("τρία, ούζο"), QStringLiteral("τρία, ούζο")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(numbersToDigits(text).toStdString(), expected.toStdString()) << text.toStdString();
}

// An entry spelled with an accent or in lower case would never be found.
TEST(SpokenWords, TablesHoldKeysOnly)
{
    // A key must equal its own fold, because a spoken word is folded before the lookup. The lambda
    // is generic so that it takes both the key lists of the maps and the plain word tables.
    const auto expectKeys = [](const auto &keys, const char *table) {
        for (const QString &key : keys)
            EXPECT_EQ(plainUpper(key).toStdString(), key.toStdString()) << table;
    };
    expectKeys(spokenNumbers().keys(), "numbers");
    expectKeys(spokenFractions().keys(), "fractions");
    expectKeys(spokenMeasures().keys(), "measures");
    expectKeys(spokenSeparators(), "separators");
    expectKeys(spokenBoxWords(), "box words");
    expectKeys(spokenPieceWords(), "piece words");
    expectKeys(spokenFillers(), "fillers");
    expectKeys(spokenDeleteWords(), "delete words");
    expectKeys(spokenAllWords(), "all words");
    expectKeys(spokenDoneWords(), "done words");
    expectKeys(spokenCorrectionWords(), "correction words");
    // The sizes of the published tables: a mistyped duplicate would shrink one.
    EXPECT_EQ(spokenNumbers().size(), 64);
    // A word added on purpose needs the matching count changed here as well.
    EXPECT_EQ(spokenBoxWords().size(), 22);
    EXPECT_EQ(spokenPieceWords().size(), 16);
    EXPECT_EQ(spokenFillers().size(), 64);
}

}  // namespace
}  // namespace engine

// Each character is tried before the phrase and again after its first letter, inside the first
// word. That word is the one that matters: δύο must still be read as 2, and πελάτης must still
// introduce a customer.
TEST(SpokenOrder, InvisibleCharactersChangeNothing)
{
    for (const QString &phrase : {QStringLiteral("δύο κιβώτια βότκα"), QStringLiteral("πελάτης Καφέ Πλατεία")}) {
        for (const QChar invisible : {QChar(0x200F), QChar(0x200B), QChar(0xFEFF), QChar(0x00AD)}) {
            EXPECT_EQ(engine::parseSpoken(invisible + phrase), engine::parseSpoken(phrase)) << phrase.toStdString();
            // insert changes the string it is called on, hence the copy of the const phrase.
            EXPECT_EQ(engine::parseSpoken(QString(phrase).insert(1, invisible)), engine::parseSpoken(phrase))
                << phrase.toStdString();
        }
    }
}

#include "engine/spoken_order.h"
#include "engine/spoken_order_words.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace engine {

static std::string shown(const QStringList &lines)
{
    std::string text = "[";
    for (const QString &line : lines)
        text += (text.size() > 1 ? ", «" : "«") + line.toStdString() + "»";
    return text + "]";
}

void PrintTo(const VoiceUpdate &update, std::ostream *out)
{
    *out << "{customer «" << update.customer.toStdString() << "», lines " << shown(update.lines);
    if (update.undoLast)
        *out << ", undoLast";
    if (update.clearAll)
        *out << ", clearAll";
    if (update.done)
        *out << ", done";
    if (update.qty)
        *out << ", qty «" << update.qty->toStdString() << "»";
    if (update.unit)
        *out << ", unit «" << update.unit->toStdString() << "»";
    if (update.replaceLast)
        *out << ", replaceLast";
    *out << "}";
}

namespace {

struct PhraseCase {
    QString phrase;
    VoiceUpdate expected;
};

TEST(ParseSpoken, ReadsPhrases)
{
    const PhraseCase cases[] = {
        // Order lines: quantity first, unit word after it, sizes glued to their numbers.
        {u"δύο κιβώτια martini bianco και ένα barzini"_s,
         {.lines = {u"2 κιβώτια martini bianco"_s, u"1 barzini"_s}}},
        {u"θέλω τρία ούζο επτακόσια μλ και δύο κιβώτια τσίπουρο"_s,
         {.lines = {u"3 ούζο 700ml"_s, u"2 κιβώτια τσίπουρο"_s}}},
        {u"έξι μπουκάλια ούζο 700 ml"_s, {.lines = {u"6 τεμάχια ούζο 700ml"_s}}},
        {u"ενάμισι κιβώτιο ούζο ενάμισι λίτρο"_s, {.lines = {u"1,5 κιβώτια ούζο 1,5L"_s}}},
        {u"ένα βότκα σαράντα τοις εκατό"_s, {.lines = {u"1 βότκα 40%"_s}}},
        {u"Ένα Ούζο, ΔΥΟ Τσίπουρο!"_s, {.lines = {u"1 Ούζο"_s, u"2 Τσίπουρο"_s}}},
        {u"θα ήθελα παρακαλώ δύο ούζο"_s, {.lines = {u"2 ούζο"_s}}},
        {u"δύο κιβώτια ούζο τεμάχια"_s, {.lines = {u"2 κιβώτια ούζο"_s}}},
        // A quantity after the item closes it at the next word.
        {u"ούζο δύο τσίπουρο τρία"_s, {.lines = {u"2 ούζο"_s, u"3 τσίπουρο"_s}}},
        {u"δύο ούζο τρία τσίπουρο"_s, {.lines = {u"2 ούζο"_s, u"3 τσίπουρο"_s}}},
        {u"ρούμι και κόλα δύο κιβώτια"_s, {.lines = {u"2 κιβώτια ρούμι και κόλα"_s}}},
        {u"κιβώτιο ούζο"_s, {.lines = {u"1 κιβώτια ούζο"_s}}},
        {u"ούζο κιβώτια"_s, {.lines = {u"1 κιβώτια ούζο"_s}}},
        {u"ένα ένα"_s, {.lines = {u"1 1"_s}}},
        // A quantity with no words makes no line.
        {u"δύο κιβώτια"_s, {}},
        // ΟΥΖΟ and 1 are neither done words nor filler words.
        {u"αυτά και ένα ούζο"_s, {.lines = {u"αυτά"_s, u"1 ούζο"_s}}},
        // Customer: the accent of πελάτη is required.
        {u"πελάτης Ωμέγα"_s, {.customer = u"Ωμέγα"_s}},
        {u"για τον πελάτη: Άλφα "_s, {.customer = u"Άλφα"_s}},
        {u"πελάτη\u00a0Γάμμα"_s, {.customer = u"Γάμμα"_s}},
        {u"ΠΕΛΆΤΗΣ Βήτα και δύο ούζο"_s, {.customer = u"Βήτα και δύο ούζο"_s}},
        {u"πελατης Άλφα"_s, {.lines = {u"πελατης Άλφα"_s}}},
        // Commands.
        {u"σβήσε το τελευταίο"_s, {.undoLast = true}},
        {u"βγάλε το ούζο"_s, {.undoLast = true}},
        {u"σβήσε τα όλα"_s, {.clearAll = true}},
        {u"από την αρχή"_s, {.clearAll = true}},
        {u"αυτά είναι"_s, {.done = true}},
        {u"τέλος."_s, {.done = true}},
        {u"τίποτα άλλο"_s, {.done = true}},
        {u"όχι"_s, {.undoLast = true}},
        {u"όχι, τρία"_s, {.qty = u"3"_s}},
        {u"λάθος, όχι, τρία τεμάχια"_s, {.qty = u"3"_s, .unit = u"τεμάχια"_s}},
        {u"όχι δέκα τεμάχια κιβώτια"_s, {.qty = u"10"_s, .unit = u"κιβώτια"_s}},
        {u"όχι, τρία κιβώτια ούζο"_s, {.lines = {u"3 κιβώτια ούζο"_s}, .replaceLast = true}},
        // Nothing said.
        {u""_s, {}},
        {u" \u00a0\t"_s, {}},
        {u", . ; ! ?"_s, {}},
        {u"εεε"_s, {}},
    };
    for (const PhraseCase &c : cases) {
        SCOPED_TRACE(c.phrase.toStdString());
        EXPECT_EQ(parseSpoken(c.phrase), c.expected);
    }
}

struct ApplyCase {
    QStringList before;
    QString phrase;
    QStringList after;
};

TEST(ApplyVoice, AppliesSpokenUpdates)
{
    const QStringList martini{u"1 ούζο"_s, u"2 κιβώτια martini bianco"_s};
    const ApplyCase cases[] = {
        {martini, u"όχι, τρία"_s, {u"1 ούζο"_s, u"3 κιβώτια martini bianco"_s}},
        {martini, u"όχι, τρία τεμάχια"_s, {u"1 ούζο"_s, u"3 τεμάχια martini bianco"_s}},
        {martini, u"όχι, τρία κιβώτια ούζο"_s, {u"1 ούζο"_s, u"3 κιβώτια ούζο"_s}},
        {martini, u"όχι"_s, {u"1 ούζο"_s}},
        {martini, u"σβήσε το τελευταίο"_s, {u"1 ούζο"_s}},
        {martini, u"σβήσε τα όλα"_s, {}},
        {martini, u"δύο τσίπουρο"_s, {u"1 ούζο"_s, u"2 κιβώτια martini bianco"_s, u"2 τσίπουρο"_s}},
        {martini, u"πελάτης Ωμέγα"_s, martini},
        {martini, u"τέλος"_s, martini},
        // A last line without a quantity keeps all of its text.
        {{u"ούζο"_s}, u"όχι, δύο κιβώτια"_s, {u"2 κιβώτια ούζο"_s}},
        {{u"4 κιβώτια"_s}, u"όχι πέντε"_s, {u"5 κιβώτια"_s}},
        {{}, u"όχι, τρία"_s, {}},
        {{}, u"όχι, τρία κιβώτια ούζο"_s, {u"3 κιβώτια ούζο"_s}},
        {{}, u"σβήσε"_s, {}},
    };
    for (const ApplyCase &c : cases) {
        SCOPED_TRACE(shown(c.before) + " + «" + c.phrase.toStdString() + "»");
        EXPECT_EQ(shown(applyVoice(c.before, parseSpoken(c.phrase))), shown(c.after));
    }
}

TEST(ApplyVoice, ClearingIgnoresTheRestOfTheUpdate)
{
    const VoiceUpdate update{.lines = {u"1 ούζο"_s}, .clearAll = true, .qty = u"2"_s};
    EXPECT_TRUE(applyVoice({u"3 τσίπουρο"_s}, update).isEmpty());
}

TEST(NumbersToDigits, JoinsNumberWords)
{
    const std::pair<QString, QString> cases[] = {
        {u"εκατόν είκοσι πέντε"_s, u"125"_s},
        {u"χίλια πεντακόσια"_s, u"1500"_s},
        {u"δύο χίλια"_s, u"2000"_s},
        {u"δύο χίλια τριακόσια σαράντα πέντε"_s, u"2345"_s},
        {u"εκατό χίλια"_s, u"100000"_s},
        {u"χίλιες διακόσιες"_s, u"1200"_s},
        {u"είκοσι τέσσερα"_s, u"24"_s},
        {u"δέκα πέντε"_s, u"10 5"_s},
        {u"ένα ένα"_s, u"1 1"_s},
        {u"είκοσι δέκα"_s, u"20 10"_s},
        {u"ΜΗΔΕΝ"_s, u"0"_s},
        {u"ένα κιβώτιο"_s, u"1 κιβώτιο"_s},
        {u"ενάμισι λίτρο"_s, u"1,5 λίτρο"_s},
        {u"μισό κιλό"_s, u"0,5 κιλό"_s},
        {u"  δυο \u00a0 ούζο\u2028τρία "_s, u"2 ούζο 3"_s},
        // A mark attached to the word hides the number.
        {u"τρία, ούζο"_s, u"τρία, ούζο"_s},
        {u""_s, u""_s},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(numbersToDigits(text).toStdString(), expected.toStdString()) << text.toStdString();
}

TEST(SpokenWords, KeysDropGreekAccentsOnly)
{
    const std::pair<QString, QString> cases[] = {
        {u"Δύο"_s, u"ΔΥΟ"_s},         {u"δυο"_s, u"ΔΥΟ"_s},     {u"ΔΥΟ"_s, u"ΔΥΟ"_s},
        {u"άέήίϊΐόύϋΰώ"_s, u"ΑΕΗΙΙΙΟΥΥΥΩ"_s}, {u"τελείωσα"_s, u"ΤΕΛΕΙΩΣΑ"_s},
        {u"ml"_s, u"ML"_s},           {u"café"_s, u"CAFÉ"_s},   {u"40%"_s, u"40%"_s},
    };
    for (const auto &[word, key] : cases)
        EXPECT_EQ(_key(word).toStdString(), key.toStdString()) << word.toStdString();
}

// An entry spelled with an accent or in lower case would never be found.
TEST(SpokenWords, TablesHoldKeysOnly)
{
    const auto expectKeys = [](const auto &keys, const char *table) {
        for (const QString &key : keys)
            EXPECT_EQ(_key(key).toStdString(), key.toStdString()) << table;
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
    EXPECT_EQ(spokenBoxWords().size(), 22);
    EXPECT_EQ(spokenPieceWords().size(), 16);
    EXPECT_EQ(spokenFillers().size(), 64);
}

}  // namespace
}  // namespace engine

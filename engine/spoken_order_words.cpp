/*
 * Holds the vocabulary of the spoken-order parser as hash tables and sets that are looked up one
 * word at a time. Each accessor builds its table on the first call, in a function-local static,
 * and then hands out the same constant reference until the program ends. Lookups are exact, so an
 * entry must be spelled as plainUpper leaves it, in capitals without accents, and the caller must
 * convert a spoken word the same way before asking. Some words stand in two tables, so their
 * meaning depends on which one the caller asks.
 */
#include "engine/spoken_order_words_p.h"

#include "engine/word_sets_p.h"

#include <initializer_list>

namespace engine {

namespace {

// Groups the spellings that share one value. The word list only refers to an array that ends with
// the calling expression, so a group must not be kept; groupedWords copies what it needs.
template <typename Value>
struct WordGroup {
    Value value;
    std::initializer_list<const char16_t *> words;
};

template <typename Value>
QHash<QString, Value> groupedWords(std::initializer_list<WordGroup<Value>> groups)
{
    // Turns the groups inside out, from value to words into word to value: {2, {ΔΥΟ}} becomes ΔΥΟ
    // → 2. A word listed under two values would keep the later one, as insert replaces.
    QHash<QString, Value> table;
    for (const WordGroup<Value> &group : groups)
        for (const char16_t *word : group.words)
            table.insert(QString::fromUtf16(word), group.value);
    return table;
}

}  // namespace

// Single words only: 125 is three lookups, 100, 20 and 5, which the caller adds up. Test for
// presence before using a value, since the default that QHash::value gives for an unknown word is
// 0, the same as ΜΗΔΕΝ.
const QHash<QString, int> &spokenNumbers()
{
    static const QHash<QString, int> table = groupedWords<int>({
        {0, {u"ΜΗΔΕΝ"}},
        {1, {u"ΕΝΑ", u"ΕΝΑΣ", u"ΜΙΑ", u"ΜΙΑΝ", u"ΕΝΑΝ"}},
        {2, {u"ΔΥΟ"}},
        {3, {u"ΤΡΙΑ", u"ΤΡΕΙΣ"}},
        {4, {u"ΤΕΣΣΕΡΑ", u"ΤΕΣΣΕΡΙΣ"}},
        {5, {u"ΠΕΝΤΕ"}},
        {6, {u"ΕΞΙ"}},
        {7, {u"ΕΠΤΑ", u"ΕΦΤΑ"}},
        {8, {u"ΟΚΤΩ", u"ΟΧΤΩ"}},
        {9, {u"ΕΝΝΙΑ", u"ΕΝΝΕΑ"}},
        {10, {u"ΔΕΚΑ"}},
        {11, {u"ΕΝΤΕΚΑ"}},
        {12, {u"ΔΩΔΕΚΑ"}},
        {13, {u"ΔΕΚΑΤΡΙΑ", u"ΔΕΚΑΤΡΕΙΣ"}},
        {14, {u"ΔΕΚΑΤΕΣΣΕΡΑ", u"ΔΕΚΑΤΕΣΣΕΡΙΣ"}},
        {15, {u"ΔΕΚΑΠΕΝΤΕ"}},
        {16, {u"ΔΕΚΑΕΞΙ"}},
        {17, {u"ΔΕΚΑΕΦΤΑ", u"ΔΕΚΑΕΠΤΑ"}},
        {18, {u"ΔΕΚΑΟΧΤΩ", u"ΔΕΚΑΟΚΤΩ"}},
        {19, {u"ΔΕΚΑΕΝΝΙΑ", u"ΔΕΚΑΕΝΝΕΑ"}},
        {20, {u"ΕΙΚΟΣΙ"}},
        {30, {u"ΤΡΙΑΝΤΑ"}},
        {40, {u"ΣΑΡΑΝΤΑ"}},
        {50, {u"ΠΕΝΗΝΤΑ"}},
        {60, {u"ΕΞΗΝΤΑ"}},
        {70, {u"ΕΒΔΟΜΗΝΤΑ"}},
        {80, {u"ΟΓΔΟΝΤΑ"}},
        {90, {u"ΕΝΕΝΗΝΤΑ"}},
        {100, {u"ΕΚΑΤΟ", u"ΕΚΑΤΟΝ"}},
        {200, {u"ΔΙΑΚΟΣΙΑ", u"ΔΙΑΚΟΣΙΕΣ", u"ΔΙΑΚΟΣΙΟΙ"}},
        {300, {u"ΤΡΙΑΚΟΣΙΑ", u"ΤΡΙΑΚΟΣΙΕΣ", u"ΤΡΙΑΚΟΣΙΟΙ"}},
        {400, {u"ΤΕΤΡΑΚΟΣΙΑ", u"ΤΕΤΡΑΚΟΣΙΕΣ"}},
        {500, {u"ΠΕΝΤΑΚΟΣΙΑ", u"ΠΕΝΤΑΚΟΣΙΕΣ"}},
        {600, {u"ΕΞΑΚΟΣΙΑ", u"ΕΞΑΚΟΣΙΕΣ"}},
        {700, {u"ΕΠΤΑΚΟΣΙΑ", u"ΕΦΤΑΚΟΣΙΑ"}},
        {800, {u"ΟΚΤΑΚΟΣΙΑ", u"ΟΧΤΑΚΟΣΙΑ"}},
        {900, {u"ΕΝΝΙΑΚΟΣΙΑ", u"ΕΝΝΙΑΚΟΣΙΕΣ"}},
        {1000, {u"ΧΙΛΙΑ", u"ΧΙΛΙΕΣ"}},
    });
    return table;
}

// The values are texts, not doubles, so the decimal comma reaches the order line as written here.
const QHash<QString, QString> &spokenFractions()
{
    static const QHash<QString, QString> table = groupedWords<QString>({
        {QStringLiteral("1,5"), {u"ΕΝΑΜΙΣΙ", u"ΕΝΑΜΙΣΥ", u"ΕΝΑΜΙΣΗ", u"ΜΙΑΜΙΣΗ", u"ΜΙΑΜΙΣΙ"}},
        {QStringLiteral("0,5"), {u"ΜΙΣΟ", u"ΜΙΣΗ"}},
    });
    return table;
}

// plainUpper does not change the script, so the litre needs both the Greek Λ and the Latin L as
// keys.
const QHash<QString, QString> &spokenMeasures()
{
    static const QHash<QString, QString> table = groupedWords<QString>({
        {QStringLiteral("ml"), {u"ML", u"ΜΛ", u"ΜΙΛΙΛΙΤΡΑ"}},
        {QStringLiteral("cl"), {u"CL", u"ΣΙΛ", u"ΣΙ", u"ΕΚΑΤΟΣΤΑ", u"ΕΚΑΤΟΣΤΟΛΙΤΡΑ"}},
        {QStringLiteral("L"), {u"Λ", u"L", u"LT", u"ΛΙΤΡΟ", u"ΛΙΤΡΑ", u"ΛΙΤΡΟΥ", u"ΛΙΤΡΩΝ"}},
        {QStringLiteral("%"), {u"ΒΑΘΜΟΙ", u"ΒΑΘΜΟΥΣ", u"ΒΑΘΜΩΝ", u"%"}},
        {QStringLiteral("kg"), {u"ΚΙΛΑ", u"ΚΙΛΟ", u"ΚΙΛΟΥ", u"KG"}},
        {QStringLiteral("g"), {u"ΓΡΑΜΜΑΡΙΑ", u"ΓΡΑΜΜΑΡΙΩΝ", u"ΓΡ"}},
    });
    return table;
}

// The words here are all fillers too; only the marks are not. Asking the fillers first would
// therefore drop a «και» before it could end an item.
const QSet<QString> &spokenSeparators()
{
    static const QSet<QString> set =
        wordSet({u"ΚΑΙ", u"ΚΙ", u"ΕΠΙΣΗΣ", u"ΑΚΟΜΗ", u"ΑΚΟΜΑ", u"ΜΕΤΑ", u"ΣΥΝ", u"ΤΕΛΕΙΑ", u"ΚΟΜΜΑ", u",", u".", u";"});
    return set;
}

// ΕΞΑΔΑ and ΔΩΔΕΚΑΔΑ count as boxes, not as the numbers 6 and 12.
const QSet<QString> &spokenBoxWords()
{
    static const QSet<QString> set = wordSet({
        u"ΚΙΒΩΤΙΟ",   u"ΚΙΒΩΤΙΑ", u"ΚΙΒ",     u"ΚΟΥΤΑ",    u"ΚΟΥΤΕΣ",    u"ΚΟΥΤΙ",        u"ΚΟΥΤΙΑ",       u"ΚΑΦΑΣΙ",
        u"ΚΑΦΑΣΙΑ",   u"ΚΑΣΟΝΙ",  u"ΚΑΣΟΝΙΑ", u"ΚΑΣΑ",     u"ΚΑΣΕΣ",     u"ΧΑΡΤΟΚΙΒΩΤΙΟ", u"ΧΑΡΤΟΚΙΒΩΤΙΑ", u"ΖΕΛΑΤΙΝΑ",
        u"ΖΕΛΑΤΙΝΕΣ", u"ΕΞΑΔΑ",   u"ΕΞΑΔΕΣ",  u"ΔΩΔΕΚΑΔΑ", u"ΔΩΔΕΚΑΔΕΣ", u"ΚΙΒΩΤΙΩΝ",
    });
    return set;
}

// ΚΟΥΤΑΚΙΑ is a piece word while ΚΟΥΤΙΑ is a box word, so matching by a common beginning would mix
// up the units.
const QSet<QString> &spokenPieceWords()
{
    static const QSet<QString> set = wordSet({
        u"ΤΕΜΑΧΙΟ",
        u"ΤΕΜΑΧΙΑ",
        u"ΤΕΜ",
        u"ΚΟΜΜΑΤΙ",
        u"ΚΟΜΜΑΤΙΑ",
        u"ΜΠΟΥΚΑΛΙ",
        u"ΜΠΟΥΚΑΛΙΑ",
        u"ΦΙΑΛΗ",
        u"ΦΙΑΛΕΣ",
        u"ΤΕΜΑΧΙΩΝ",
        u"ΜΠΟΥΚΑΛΙΩΝ",
        u"ΦΙΑΛΩΝ",
        u"ΤΕΝΕΚΕΔΕΣ",
        u"ΚΟΥΤΑΚΙΑ",
        u"ΑΣΚΟΙ",
        u"ΑΣΚΟΣ",
    });
    return set;
}

// Without accents «αλλά» and «άλλα» are both ΑΛΛΑ, and «η» and «ή» both Η, so one entry drops
// either meaning.
const QSet<QString> &spokenFillers()
{
    static const QSet<QString> set = wordSet({
        u"ΘΑ",      u"ΗΘΕΛΑ",  u"ΘΕΛΩ",  u"ΘΕΛΟΥΜΕ", u"ΘΕΛΕΙ",    u"ΒΑΛΕ",    u"ΒΑΛΤΕ", u"ΒΑΛΕΜΟΥ",
        u"ΓΡΑΨΕ",   u"ΓΡΑΨΤΕ", u"ΔΩΣΕ",  u"ΔΩΣΤΕ",   u"ΣΤΕΙΛΕ",   u"ΣΤΕΙΛΤΕ", u"ΦΕΡΕ",  u"ΦΕΡΤΕ",
        u"ΠΑΡΕ",    u"ΜΟΥ",    u"ΜΑΣ",   u"ΤΟΥ",     u"ΠΑΡΑΚΑΛΩ", u"ΛΟΙΠΟΝ",  u"ΕΕΕ",   u"ΕΕ",
        u"Ε",       u"ΕΜ",     u"ΕΜΜ",   u"ΧΜΜ",     u"ΑΑ",       u"ΑΑΑ",     u"ΟΚ",    u"ΟΚΕΙ",
        u"ΕΝΤΑΞΕΙ", u"ΝΑΙ",    u"ΚΑΛΑ",  u"ΑΣ",      u"ΠΟΥΜΕ",    u"ΠΕΡΙΠΟΥ", u"ΤΟ",    u"ΤΑ",
        u"ΤΗΝ",     u"ΤΙΣ",    u"ΤΟΝ",   u"ΤΩΝ",     u"ΟΙ",       u"Η",       u"Ο",     u"ΑΠΟ",
        u"ΑΠ",      u"ΑΠ'",    u"ΑΚΟΜΗ", u"ΑΚΟΜΑ",   u"ΕΠΙΣΗΣ",   u"ΜΕΤΑ",    u"ΚΑΙ",   u"ΚΙ",
        u"ΣΥΝ",     u"ΤΕΛΕΙΑ", u"ΚΟΜΜΑ", u"ΑΛΛΑ",    u"ΑΛΛΟ",     u"ΑΛΛΕΣ",   u"ΑΛΛΟΙ", u"ΠΑΡΑΓΓΕΛΙΑ",
    });
    return set;
}

// ΒΓΑΛΕ removes, yet it is one letter away from the filler ΒΑΛΕ.
const QSet<QString> &spokenDeleteWords()
{
    static const QSet<QString> set = wordSet(
        {u"ΣΒΗΣΕ", u"ΣΒΗΣΤΕ", u"ΔΙΑΓΡΑΨΕ", u"ΔΙΕΓΡΑΨΕ", u"ΑΚΥΡΩΣΕ", u"ΑΚΥΡΟ", u"ΒΓΑΛΕ", u"ΒΓΑΛΤΕ", u"ΑΦΑΙΡΕΣΕ"});
    return set;
}

// ΑΡΧΗ serves «από την αρχή», whose other two words are fillers.
const QSet<QString> &spokenAllWords()
{
    static const QSet<QString> set = wordSet({u"ΟΛΑ", u"ΟΛΕΣ", u"ΟΛΟ", u"ΟΛΟΥΣ", u"ΑΡΧΗ"});
    return set;
}

const QSet<QString> &spokenDoneWords()
{
    // «αυτά είναι», «αυτά ήταν»: the verbs count as done words.
    static const QSet<QString> set = wordSet({u"ΑΥΤΑ", u"ΤΕΛΟΣ", u"ΤΕΛΕΙΩΣΑ", u"ΤΕΛΕΙΩΣΑΜΕ", u"ΤΙΠΟΤΑ", u"ΤΙΠΟΤΕ",
                                              u"ΟΛΟΚΛΗΡΩΣΗ", u"ΣΤΟΠ", u"STOP", u"ΕΙΝΑΙ", u"ΗΤΑΝ"});
    return set;
}

// Common misspellings such as ΣΥΓΝΩΜΗ need their own entry.
const QSet<QString> &spokenCorrectionWords()
{
    static const QSet<QString> set = wordSet(
        {u"ΟΧΙ", u"ΛΑΘΟΣ", u"ΣΥΓΓΝΩΜΗ", u"ΣΥΓΝΩΜΗ", u"ΔΙΟΡΘΩΣΗ", u"ΔΙΟΡΘΩΣΕ", u"ΑΛΛΑΞΕ", u"ΚΑΝΕ", u"ΚΑΝΤΟ", u"ΚΑΝΤΑ"});
    return set;
}

}  // namespace engine

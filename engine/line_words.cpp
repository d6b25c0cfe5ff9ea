/*
 * Holds the fixed vocabularies by which lines of an order are told apart, and one search over them
 * for contact details. Each table is built on its first call and then lives as long as the
 * program, so callers may keep the returned reference. Tables given as sets answer for one exact
 * word, so every inflected form needs its own entry. Those given as lists hold stems, phrases or
 * names with blanks, which have to be searched for inside a text.
 */
#include "engine/line_words_p.h"

#include "engine/word_sets_p.h"

#include <initializer_list>

namespace engine {

namespace {

using Words = std::initializer_list<const char16_t *>;

// Copies the literals in the order given and changes nothing in them, so an entry must already be
// typed in the form of the text it is compared with.
QStringList wordList(Words words)
{
    QStringList list;
    list.reserve(qsizetype(words.size()));
    for (const char16_t *word : words)
        list.append(QString::fromUtf16(word));
    return list;
}

}  // namespace

// Entries are matched letter by letter and their end is left open: «ΛΕΩΦ» and «ΠΡΟΜΗΘΕΥΤ» are
// stems that cover all endings, while the blank in «ΤΚ » and the colon in «SENT:» demand what must
// follow. Dotted forms need entries of their own, as «ΑΦΜ» does not find «Α.Φ.Μ». A short new
// entry would hit every word that begins with it. No entry may be empty, because the search looks
// at its first character.
const QStringList &contactWords()
{
    static const QStringList words = wordList({
        u"@",         u"HTTP",  u"WWW.",      u"TEL",    u"FAX",    u"MOBILE",     u"PHONE",     u"ΤΗΛ",
        u"IBAN",      u"SWIFT", u"VAT",       u"ΑΦΜ",    u"Α.Φ.Μ",  u"ADDRESS",    u"ΔΙΕΥΘΥΝΣΗ", u"ΔΟΥ",
        u"Δ.Ο.Υ",     u"ΤΚ ",   u"Τ.Κ.",      u"GMBH",   u"STREET", u"ΟΔΟΣ",       u"ΠΑΡΑΔΟΣΗ",  u"ΑΠΟΘΗΚΗ:",
        u"ΚΑΤΑΣΤΗΜΑ", u"ΛΕΩΦ",  u"ΠΡΟΜΗΘΕΥΤ", u"ΣΕΛΙΔΑ", u"AVENUE", u"ΗΜΕΡΟΜΗΝΙΑ", u"SUBJECT:",  u"SENT:",
    });
    return words;
}

bool containsContactWord(QStringView upperText)
{
    for (const QString &word : contactWords()) {
        // A word that starts with a letter counts only at a word's start:
        // «ΤΗΛ.», «TEL:», never the TEL of AMSTEL, STELLA or HOTEL.
        const bool needsWordStart = word.front().isLetter();
        // A hit inside a word does not end the search for that entry: in «HOTEL TEL» the TEL at 2
        // follows an O and is passed over, and the one at 6 follows a blank and counts. Only a
        // letter before the hit rules it out; a digit or a dot does not. «@» counts anywhere.
        for (qsizetype at = upperText.indexOf(word); at >= 0; at = upperText.indexOf(word, at + 1)) {
            if (!needsWordStart || at == 0 || !upperText[at - 1].isLetter())
                return true;
        }
    }
    return false;
}

// Some names consist of two words or hold a slash, so looking up single words would miss them.
// «ΧΑΪΔΑΡΙ» stands beside «ΧΑΙΔΑΡΙ» so that the name is found with or without its diaeresis.
const QStringList &placeNames()
{
    static const QStringList words = wordList({
        u"ΑΘΗΝΑ",        u"ΑΘΗΝΩΝ",        u"ATHENS",   u"ATHINA",         u"ΘΕΣΣΑΛΟΝΙΚΗ", u"ΘΕΣ/ΝΙΚΗ",
        u"THESSALONIKI", u"ΠΕΙΡΑΙΑΣ",      u"ΠΕΙΡΑΙΑ",  u"PIRAEUS",        u"ΠΑΤΡΑ",       u"ΗΡΑΚΛΕΙΟ",
        u"ΛΑΡΙΣΑ",       u"ΙΩΑΝΝΙΝΑ",      u"ΧΑΝΙΑ",    u"ΡΕΘΥΜΝΟ",        u"ΧΑΛΚΙΔΑ",     u"ΚΑΒΑΛΑ",
        u"ΣΕΡΡΕΣ",       u"ΞΑΝΘΗ",         u"ΚΟΜΟΤΗΝΗ", u"ΑΛΕΞΑΝΔΡΟΥΠΟΛΗ", u"ΚΑΤΕΡΙΝΗ",    u"ΒΕΡΟΙΑ",
        u"ΚΟΖΑΝΗ",       u"ΚΑΡΔΙΤΣΑ",      u"ΤΡΙΚΑΛΑ",  u"ΛΑΜΙΑ",          u"ΑΓΡΙΝΙΟ",     u"ΤΡΙΠΟΛΗ",
        u"ΣΠΑΡΤΗ",       u"ΚΟΡΙΝΘΟΣ",      u"ΝΑΥΠΛΙΟ",  u"ΕΡΜΟΥΠΟΛΗ",      u"ΑΡΓΟΣΤΟΛΙ",   u"ΜΥΤΙΛΗΝΗ",
        u"ΓΛΥΦΑΔΑ",      u"ΜΑΡΟΥΣΙ",       u"ΚΗΦΙΣΙΑ",  u"ΧΑΛΑΝΔΡΙ",       u"ΠΕΡΙΣΤΕΡΙ",   u"ΚΑΛΛΙΘΕΑ",
        u"ΝΕΑ ΣΜΥΡΝΗ",   u"ΠΑΛΑΙΟ ΦΑΛΗΡΟ", u"ΑΙΓΑΛΕΩ",  u"ΧΑΪΔΑΡΙ",        u"ΧΑΙΔΑΡΙ",     u"ΜΕΤΑΜΟΡΦΩΣΗ",
        u"ΑΧΑΡΝΕΣ",      u"ΑΣΠΡΟΠΥΡΓΟΣ",   u"ΕΛΕΥΣΙΝΑ", u"ΜΕΓΑΡΑ",         u"ΚΟΡΩΠΙ",      u"ΠΑΙΑΝΙΑ",
        u"ΣΠΑΤΑ",        u"ΒΟΥΛΑ",         u"ΒΑΡΗ",     u"ΑΓΙΑ ΠΑΡΑΣΚΕΥΗ", u"ΧΟΛΑΡΓΟΣ",    u"ΠΑΓΚΡΑΤΙ",
        u"ΖΩΓΡΑΦΟΥ",     u"ΙΛΙΟΝ",         u"ΝΙΚΑΙΑ",   u"ΚΕΡΑΤΣΙΝΙ",      u"ΚΑΛΑΜΑΡΙΑ",   u"ΕΥΟΣΜΟΣ",
        u"ΣΤΑΥΡΟΥΠΟΛΗ",  u"ΣΙΝΔΟΣ",        u"ΘΕΡΜΗ",    u"ΠΥΛΑΙΑ",         u"ΕΛΛΑΔΑ",      u"ΕΛΛΑΣ",
        u"GREECE",       u"HELLAS",
    });
    return words;
}

// Besides units and amounts it needs the small words between them, so that «ΧΩΡΙΣ ΦΠΑ» passes. A
// word that products carry does not belong here: it would let an item line pass for a total.
const QSet<QString> &totalLineWords()
{
    static const QSet<QString> words = wordSet({
        u"ΚΙΒΩΤΙΩΝ", u"ΚΙΒΩΤΙΑ", u"ΚΙΒΩΤΙΟ",  u"ΚΙΒ",       u"ΚΙΒΤ",      u"ΤΕΜΑΧΙΩΝ", u"ΤΕΜΑΧΙΑ",     u"ΤΕΜΑΧΙΟ",
        u"ΤΕΜ",      u"ΤΜΧ",     u"ΠΟΣΟΤΗΤΑ", u"ΠΟΣΟΤΗΤΑΣ", u"ΠΟΣΟΤΗΤΩΝ", u"ΠΟΣ",      u"ΠΑΡΑΓΓΕΛΙΑΣ", u"ΠΑΡΑΓΓΕΛΙΑ",
        u"ΑΞΙΑ",     u"ΑΞΙΑΣ",   u"ΕΙΔΩΝ",    u"ΕΙΔΗ",      u"ΓΡΑΜΜΩΝ",   u"ΚΙΛΑ",     u"ΚΙΛΩΝ",       u"ΚΙΛ",
        u"ΛΙΤΡΑ",    u"ΛΙΤΡΩΝ",  u"ΛΙΤ",      u"ΦΙΑΛΕΣ",    u"ΦΙΑΛΩΝ",    u"ΠΑΛΕΤΕΣ",  u"ΠΑΛΕΤΩΝ",     u"ΕΥΡΩ",
        u"ΜΕ",       u"ΧΩΡΙΣ",   u"ΦΠΑ",      u"ΚΑΘΑΡΗ",    u"ΚΑΘΑΡΟ",    u"ΤΙΜΗ",     u"ΚΑΙ",         u"ΣΕ",
        u"ΤΩΝ",      u"ΤΗΣ",     u"ΓΙΑ",      u"EUR",       u"PCS",       u"PIECES",   u"BOXES",       u"BOX",
        u"CASES",    u"CASE",    u"CTN",      u"CARTONS",   u"QTY",       u"QUANTITY", u"AMOUNT",      u"ORDER",
        u"ITEMS",    u"UNITS",   u"KG",       u"LT",        u"L",         u"VAT",      u"EXCL",        u"INCL",
        u"NET",      u"BOTTLES", u"PALLETS",  u"VALUE",     u"OF",        u"AND",
    });
    return words;
}

// Abbreviations such as «ΚΩΔ» and «ΠΟΣ» are entries of their own, as a set does not match by
// beginning.
const QSet<QString> &headerWords()
{
    static const QSet<QString> words = wordSet({
        u"ΚΩΔΙΚΟΣ", u"ΚΩΔ",        u"ΠΕΡΙΓΡΑΦΗ", u"ΠΟΣΟΤΗΤΑ", u"ΠΟΣ",         u"ΤΙΜΗ",      u"ΑΞΙΑ",
        u"ΜΜ",      u"ΣΥΣΚΕΥΑΣΙΑ", u"ΕΚΠΤΩΣΗ",   u"ΦΠΑ",      u"DESCRIPTION", u"QTY",       u"QUANTITY",
        u"PRICE",   u"CODE",       u"AMOUNT",    u"TOTAL",    u"ΣΥΝΟΛΟ",      u"ΠΡΟΙΟΝΤΟΣ",
    });
    return words;
}

// Not a subset of headerWords: «ΤΕΜΑΧΙΑ» and «ΚΙΒΩΤΙΑ» are only here, so a title added to one
// table is not thereby known to the other.
const QSet<QString> &quantityColumnWords()
{
    static const QSet<QString> words = wordSet({u"ΠΟΣΟΤΗΤΑ", u"ΠΟΣ", u"QTY", u"QUANTITY", u"ΤΕΜΑΧΙΑ", u"ΚΙΒΩΤΙΑ"});
    return words;
}

// Of these only «ΜΜ» is also in headerWords.
const QSet<QString> &unitColumnWords()
{
    static const QSet<QString> words = wordSet({u"ΜΟΝ", u"ΜΜ", u"UNIT", u"ΜΟΝΑΔΑ"});
    return words;
}

// Both are cut before the ending: «ΑΙΤΗΜΑ ΕΠΙΣΤΡΟΦ» covers ΕΠΙΣΤΡΟΦΗΣ as well as ΕΠΙΣΤΡΟΦΩΝ.
// Compared as whole words they would match neither.
const QStringList &notOrderPhrases()
{
    static const QStringList phrases = wordList({u"ΑΚΙΝΗΣΙ", u"ΑΙΤΗΜΑ ΕΠΙΣΤΡΟΦ"});
    return phrases;
}

// Shares no word with itemColumnWords, so one word alone can't supply both halves of a stock
// table's header.
const QSet<QString> &stockWords()
{
    static const QSet<QString> words = wordSet({u"ΑΠΟΘΕΜΑ", u"STOCK", u"ΥΠΟΛΟΙΠΟ"});
    return words;
}

// All but «ΟΝΟΜΑ» are header words too, while the short «ΚΩΔ» of headerWords is not taken here.
const QSet<QString> &itemColumnWords()
{
    static const QSet<QString> words =
        wordSet({u"ΚΩΔΙΚΟΣ", u"ΠΡΟΙΟΝΤΟΣ", u"ΠΕΡΙΓΡΑΦΗ", u"ΟΝΟΜΑ", u"CODE", u"DESCRIPTION"});
    return words;
}

// Articles, greetings and request verbs, with a few counting words. Only the listed forms are
// dropped: «ΚΙΒΩΤΙΩΝ» is here, «ΚΙΒΩΤΙΑ» is not. A product named only by such words would have
// nothing left to identify it.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words = wordSet({
        u"ΓΙΑ",        u"ΚΑΙ",        u"ΤΑ",        u"ΤΗΝ",          u"ΤΟΝ",      u"ΤΗΣ",      u"ΤΟΥ",
        u"ΤΙΣ",        u"ΤΟΥΣ",       u"ΤΩΝ",       u"ΜΑΣ",          u"ΣΑΣ",      u"ΑΠΟ",      u"ΜΕ",
        u"ΣΕ",         u"ΣΤΑ",        u"ΣΤΟ",       u"ΣΤΗΝ",         u"ΘΑ",       u"ΘΕΛΑΜΕ",   u"ΘΕΛΟΥΜΕ",
        u"ΘΕΛΩ",       u"ΗΘΕΛΑ",      u"ΗΘΕΛΑΜΕ",   u"ΧΡΕΙΑΣΤΟΥΜΕ",  u"ΠΑΡΑΚΑΛΩ", u"ΑΥΡΙΟ",    u"ΣΗΜΕΡΑ",
        u"ΚΑΛΗΜΕΡΑ",   u"ΚΑΛΗΣΠΕΡΑ",  u"ΕΥΧΑΡΙΣΤΩ", u"ΕΥΧΑΡΙΣΤΟΥΜΕ", u"ΠΑΡΑΚΑΤΩ", u"ΣΤΕΙΛΕΤΕ", u"ΣΤΕΙΛΕΙΣ",
        u"ΠΑΡΑΓΓΕΙΛΩ", u"ΠΑΡΑΓΓΕΛΙΑ", u"ΑΚΟΜΑ",     u"ΕΠΙΣΗΣ",       u"ΑΛΛΟ",     u"ΑΛΛΑ",     u"ΟΛΑ",
        u"ΕΝΑ",        u"ΜΙΑ",        u"ΕΙΝΑΙ",     u"ΕΧΩ",          u"ΕΚΤΙΜΗΣΗ", u"THE",      u"AND",
        u"FOR",        u"WITH",       u"PLEASE",    u"ORDER",        u"THANKS",   u"THANK",    u"YOU",
        u"NEED",       u"WOULD",      u"LIKE",      u"ΦΙΑΛΩΝ",       u"ΤΕΜΑΧΙΩΝ", u"ΚΙΒΩΤΙΩΝ", u"ΜΠΟΥΚΑΛΙΩΝ",
        u"ΦΙΑΛΕΣ",     u"ΤΕΜΑΧΙΑ",
    });
    return words;
}

}  // namespace engine

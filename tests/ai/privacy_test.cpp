/*
 * Checks the filter that hides names and personal data in text meant for a cloud model and puts
 * the names back in what returns. alias gives a name a numbered pseudonym; redact replaces known
 * names and masks e-mails, IBANs, VAT numbers, postal codes, addresses and phones; restore turns
 * pseudonyms into names again. Masks are one-way. The names and the counter live in the Privacy
 * object, so the order of the alias calls fixes the numbers the tests expect.
 */
#include "ai/privacy.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using ai::Privacy;

// googletest builds a new fixture for each test, so each begins with these four names. One counter
// serves both kinds, which is why the first customer is number 2. The tests below rely on these
// numbers, so a name added here shifts them.
class PrivacyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The spaces around the name are dropped: restore gives it back without them.
        EXPECT_EQ(m_filter.alias(QStringLiteral(" Κάβα Ο Μήτσος "), Privacy::senderKind),
                  QStringLiteral("Αποστολέας 1"));
        EXPECT_EQ(m_filter.alias(QStringLiteral("Bar Athina"), Privacy::customerKind), QStringLiteral("Πελάτης 2"));
        EXPECT_EQ(m_filter.alias(QStringLiteral("Νίκος"), Privacy::customerKind), QStringLiteral("Πελάτης 3"));
        // A name of two letters gets a pseudonym but is not replaced inside a text, as the table
        // below shows.
        EXPECT_EQ(m_filter.alias(QStringLiteral("ΑΒ"), Privacy::customerKind), QStringLiteral("Πελάτης 4"));
    }

    Privacy m_filter;
};

// What a cloud model receives of a text.
TEST_F(PrivacyTest, EveryPersonalDatumIsMaskedEveryKnownNameAliasedAndItemLinesLeftWhole)
{
    // Whole texts are compared, so a row also shows that what surrounds a match is kept. Labels
    // decide the doubtful cases: nine digits are masked as a VAT number after ΑΦΜ or VAT but stay
    // after "κωδ.", and ten digits shaped like a phone stay after "κωδ." too. A VAT label is
    // rewritten as ΑΦΜ, whatever its spelling, while a postal code's label vanishes into the mask.
    // One Νίκος is written with a combining accent and still has to match.
    const struct {
        const char *text;
        const char *sent;
    } cases[] = {
        // names, whatever their case and accents; two letters stay
        {"Παραγγελία από ΚΑΒΑ Ο ΜΗΤΣΟΣ", "Παραγγελία από Αποστολέας 1"},
        {"ο νικος και ο ΝΊΚΟΣ και ο Νι\u0301κος", "ο Πελάτης 3 και ο Πελάτης 3 και ο Πελάτης 3"},
        {"bar athina, 2 κιβ", "Πελάτης 2, 2 κιβ"},
        {"ΑΒ 5 τεμ", "ΑΒ 5 τεμ"},
        // e-mail addresses, Latin and Greek
        {"στείλτε στο nikos.p+orders@kava-mitsos.gr σήμερα", "στείλτε στο [EMAIL] σήμερα"},
        {"μήτσος@κάβα.ελ", "[EMAIL]"},
        // IBANs
        {"IBAN: GR16 0110 1250 0000 0001 2300 695", "IBAN: [IBAN]"},
        {"GR1601101250000000012300695.", "[IBAN]."},
        // VAT numbers with their label, also where a Greek word follows at once
        {"ΑΦΜ 099999999", "ΑΦΜ [ΑΦΜ]"},
        {"Α.Φ.Μ.: 099999999", "ΑΦΜ [ΑΦΜ]"},
        {"Α. Φ. Μ. 099999999", "ΑΦΜ [ΑΦΜ]"},
        {"αφμ:123456789, ΔΟΥ Α", "ΑΦΜ [ΑΦΜ], ΔΟΥ Α"},
        {"VAT 123456789", "ΑΦΜ [ΑΦΜ]"},
        {"VAT No: EL123456789", "ΑΦΜ [ΑΦΜ]"},
        {"vat gr 123456789", "ΑΦΜ [ΑΦΜ]"},
        {"ΑΦΜ:094123456ΔΟΥ", "ΑΦΜ [ΑΦΜ]ΔΟΥ"},
        {"ΑΦΜ 094123456ΔΟΥ ΚΗΦΙΣΙΑΣ", "ΑΦΜ [ΑΦΜ]ΔΟΥ ΚΗΦΙΣΙΑΣ"},
        // ... but not nine digits without a label, nor inside a longer run or word
        {"παραγγελία 123456789", "παραγγελία 123456789"},
        {"κωδ. 123456789", "κωδ. 123456789"},
        {"ΑΦΜ 0941234567", "ΑΦΜ 0941234567"},
        {"VAT 123456789X", "VAT 123456789X"},
        // postal codes, either alphabet and any case, also where a Greek word follows at once
        {"ΤΚ 10563", "[ΤΚ]"},
        {"Τ.Κ. 546 21 Θεσσαλονίκη", "[ΤΚ] Θεσσαλονίκη"},
        {"τ.κ. 54621", "[ΤΚ]"},
        {"T.K. 546 21", "[ΤΚ]"},
        {"tk 54621", "[ΤΚ]"},
        {"τκ:54621", "[ΤΚ]"},
        {"Τ.Κ. 10563Αθήνα", "[ΤΚ]Αθήνα"},
        {"TK 105634", "TK 105634"},
        // street addresses
        {"οδός Σταδίου 5", "[ΔΙΕΥΘΥΝΣΗ]"},
        {"Λεωφ. Κηφισίας 12", "[ΔΙΕΥΘΥΝΣΗ]"},
        {"πλ. Συντάγματος 3", "[ΔΙΕΥΘΥΝΣΗ]"},
        {"Παράδοση: οδός Τσιμισκή 45, Θεσσαλονίκη", "Παράδοση: [ΔΙΕΥΘΥΝΣΗ], Θεσσαλονίκη"},
        {"ΛΕΩΦ. Κηφισίας 120Α", "[ΔΙΕΥΘΥΝΣΗ]"},
        // phones in every grouping, with spaces, dots or dashes
        {"τηλ 2310 123456", "τηλ [ΤΗΛ]"},
        {"κιν. 6944 123 456", "κιν. [ΤΗΛ]"},
        {"69441-23456", "[ΤΗΛ]"},
        {"+30 210 123 4567", "[ΤΗΛ]"},
        {"0030.6944.123.456", "[ΤΗΛ]"},
        {"210-123-4567 ή 6944123456", "[ΤΗΛ] ή [ΤΗΛ]"},
        {"τηλ. 2101234567", "τηλ. [ΤΗΛ]"},
        // item lines with dots, numbers, quantities and codes stay whole
        {"2 κιβ ΑΠΛ. ΣΙΡΟΠΙ 1 λτ", "2 κιβ ΑΠΛ. ΣΙΡΟΠΙ 1 λτ"},
        {"ΚΟΚΤΕΪΛ. ΣΙΡΟΠΙ 6 τεμ", "ΚΟΚΤΕΪΛ. ΣΙΡΟΠΙ 6 τεμ"},
        {"κωδ. 2101234567 2 κιβ", "κωδ. 2101234567 2 κιβ"},
        {"ΚΩΔ.6944123456 x 3", "ΚΩΔ.6944123456 x 3"},
        {"5200000010017 ΣΙΡΟΠΙ ΒΑΝΙΛΙΑ 1L", "5200000010017 ΣΙΡΟΠΙ ΒΑΝΙΛΙΑ 1L"},
        {"52101234567890", "52101234567890"},
        {"κωδ 12 6944123456789", "κωδ 12 6944123456789"},
        {"D1003 x 6", "D1003 x 6"},
        {"ΛΙΚΕΡ ΜΑΝΤΑΡΙΝΙ 700ML 6 τεμ.", "ΛΙΚΕΡ ΜΑΝΤΑΡΙΝΙ 700ML 6 τεμ."},
        {"2 κιβ ΜΑΣΤΙΧΑ 1,5 λ", "2 κιβ ΜΑΣΤΙΧΑ 1,5 λ"},
        {"", ""},
    };
    for (const auto &[text, sent] : cases)
        EXPECT_EQ(m_filter.redact(QString::fromUtf8(text)), QString::fromUtf8(sent)) << text;
}

TEST_F(PrivacyTest, NamesComeBackAsTheyWereAliasedMasksNever)
{
    EXPECT_EQ(m_filter.restore(QStringLiteral("Ο Πελάτης 3 και ο Αποστολέας 1 ([EMAIL])")),
              QStringLiteral("Ο Νίκος και ο Κάβα Ο Μήτσος ([EMAIL])"));
    // A pseudonym is recognised only in its exact case, and "Πελάτης 30" must not be read as
    // "Πελάτης 3" followed by a 0.
    EXPECT_EQ(m_filter.restore(QStringLiteral("πελάτης 3")), QStringLiteral("πελάτης 3"));
    EXPECT_EQ(m_filter.restore(QStringLiteral("Πελάτης 30")), QStringLiteral("Πελάτης 30"));
    EXPECT_EQ(m_filter.restore(QString()), QString());
    // Brings the numbers to two digits, 5 to 12, so that "Πελάτης 12" and "Πελάτης 2" each have to
    // find their own name.
    for (int i = 5; i <= 12; ++i)
        m_filter.alias(QStringLiteral("Πελάτισσα %1").arg(i), Privacy::customerKind);
    EXPECT_EQ(m_filter.restore(QStringLiteral("Πελάτης 12, Πελάτης 2")), QStringLiteral("Πελάτισσα 12, Bar Athina"));
}

TEST_F(PrivacyTest, AliasesKeepTheirFirstPseudonymAndTheCounterNeverGoesBack)
{
    // Known already as a sender, the name keeps that pseudonym; the kind asked for now changes
    // nothing.
    EXPECT_EQ(m_filter.alias(QStringLiteral("Κάβα Ο Μήτσος"), Privacy::customerKind), QStringLiteral("Αποστολέας 1"));
    // An empty name gets no pseudonym and uses up no number: the next new name is 5.
    EXPECT_EQ(m_filter.alias(QString(), Privacy::customerKind), QString());
    // alias tells names apart by case, so this spelling gets a number of its own, while redact
    // ignores case.
    EXPECT_EQ(m_filter.alias(QStringLiteral("bar athina"), Privacy::customerKind), QStringLiteral("Πελάτης 5"));
    // The longer form, else the one aliased first, replaces every form of the name.
    EXPECT_EQ(m_filter.redact(QStringLiteral("BAR ATHINA")), QStringLiteral("Πελάτης 2"));
}

TEST_F(PrivacyTest, ToolResultsAreRedactedValueByValueBeforeTheyBecomeJson)
{
    // The quotes in the address are why the values are redacted first: in encoded JSON,
    // backslashes would stand between the street's words. The key Νίκος is a known name yet stays,
    // as only values are redacted, and the number passes through.
    const platform::Json result = {{"customer", "Κάβα Ο Μήτσος"},
                                   {"phones", platform::Json::array({"6944 123 456", "οδός \"Ερμού\" 5"})},
                                   {"Νίκος", 3}};
    const platform::Json sent = m_filter.redactJson(result);
    EXPECT_EQ(sent, (platform::Json{{"customer", "Αποστολέας 1"},
                                    {"phones", platform::Json::array({"[ΤΗΛ]", "[ΔΙΕΥΘΥΝΣΗ]"})},
                                    {"Νίκος", 3}}));
}

TEST(Privacy, ASendersNameOfOneWordIsNoNameInsideASentence)
{
    Privacy filter;
    EXPECT_EQ(filter.alias(QStringLiteral("Παραγγελίες"), Privacy::senderKind), QStringLiteral("Αποστολέας 1"));
    EXPECT_EQ(filter.alias(QStringLiteral("Orders"), Privacy::senderKind), QStringLiteral("Αποστολέας 2"));
    EXPECT_EQ(filter.alias(QStringLiteral("Ταβέρνα"), Privacy::senderKind), QStringLiteral("Αποστολέας 3"));
    EXPECT_EQ(filter.alias(QStringLiteral("Μαρία Παπά"), Privacy::senderKind), QStringLiteral("Αποστολέας 4"));
    const QString question = QStringLiteral("Ποιες παραγγελίες ήρθαν; Orders of today, η Ταβέρνα και η ΜΑΡΙΑ ΠΑΠΑ");
    // Only the name of two words is replaced, here in capitals and without accents; the other
    // three read as ordinary words.
    EXPECT_EQ(filter.redact(question),
              QStringLiteral("Ποιες παραγγελίες ήρθαν; Orders of today, η Ταβέρνα και η Αποστολέας 4"));
    // The pseudonym a tool gave out still comes back.
    EXPECT_EQ(filter.restore(QStringLiteral("Αποστολέας 1, Αποστολέας 2")), QStringLiteral("Παραγγελίες, Orders"));
    // Named as a customer, the word is a name; so it is once the model asked
    // for it by its pseudonym, and a tool may echo it.
    EXPECT_EQ(filter.alias(QStringLiteral("Ταβέρνα"), Privacy::customerKind), QStringLiteral("Αποστολέας 3"));
    EXPECT_EQ(filter.redact(QStringLiteral("η ταβέρνα")), QStringLiteral("η Αποστολέας 3"));
    // Gives the name as restore does and also makes it one to replace from now on. Plain restore
    // does not: "παραγγελίες", restored above, stays in the next text.
    EXPECT_EQ(filter.restoreArgument(QStringLiteral("Αποστολέας 2")), QStringLiteral("Orders"));
    EXPECT_EQ(filter.redact(QStringLiteral("Orders, παραγγελίες")), QStringLiteral("Αποστολέας 2, παραγγελίες"));
}

TEST(Privacy, AFreshFilterNumbersFromOne)
{
    Privacy filter;
    // A customer's name of one word is replaced at once, unlike a sender's.
    EXPECT_EQ(filter.alias(QStringLiteral("Ταβέρνα"), Privacy::customerKind), QStringLiteral("Πελάτης 1"));
    EXPECT_EQ(filter.redact(QStringLiteral("ταβερνα")), QStringLiteral("Πελάτης 1"));
}

}  // namespace

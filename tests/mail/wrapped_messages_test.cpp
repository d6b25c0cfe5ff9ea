// Orders wrapped in something: a forwarded message, S/MIME, a message that is
// one file, a file that begins before its headers. Each is read for the order
// inside, or says why it cannot be.
#include "mail/mime_message.h"

#include "tests/mail/fixtures.h"
#include "tests/mail/message_cases.h"
#include "tests/support/coro.h"
#include "tests/support/python_oracle.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

const QString folder = QStringLiteral("mail/wrapped");

// The customer's mail inside: a line of text and order.pdf.
const QStringList customersOrder{QStringLiteral("2 κιβ ΑΜΣΤΕΛ 330"), QStringLiteral("Παραγγελία"),
                                 QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός")};

QString forwardedNote(const QString &subject)
{
    return QStringLiteral("Προωθημένο μήνυμα «%1» από kava@example.gr: διαβάστηκε μετά το κείμενο του μηνύματος.")
        .arg(subject);
}

}  // namespace

// After the forwarder's own lines, the forwarded message's text and files, as
// the same reader reads them; named or not, inline or attached.
TEST(WrappedMessages, ForwardedMessagesAfterTheirForwardersText)
{
    testsupport::expectLinesAndNotes(
        folder,
        {
            {"outlook_forward_attached.eml",
             QStringList{QStringLiteral("Σας προωθώ την παραγγελία."), QStringLiteral("--"), QStringLiteral("Γιώργος")}
                 + customersOrder,
             {forwardedNote(QStringLiteral("Παραγγελία"))}},
            {"forward_inline_unnamed.eml",
             QStringList{QStringLiteral("Για εκτέλεση.")} + customersOrder,
             {forwardedNote(QStringLiteral("Παραγγελία"))}},
            {"forwarded_twice.eml",
             QStringList{QStringLiteral("Η παραγγελία που ήρθε."), QStringLiteral("Από τον πωλητή.")} + customersOrder,
             {QStringLiteral("Προωθημένο μήνυμα «Fwd: Παραγγελία Κάβας» από giorgos@example.gr: διαβάστηκε μετά το "
                             "κείμενο του μηνύματος."),
              forwardedNote(QStringLiteral("Παραγγελία Κάβας"))}},
        });
}

// A thousand forwards one inside the other: eight are read, and the clerk is
// told of the rest.
TEST(WrappedMessages, ForwardsNestedBeyondEightAreNotRead)
{
    const mail::MailRead read = testsupport::runTask(
        mail::parseMessage(testsupport::fixtureBytes(QStringLiteral("mail/deep"), QStringLiteral("deep_rfc822.eml"))));
    EXPECT_TRUE(read.lines.isEmpty());
    ASSERT_EQ(read.notes.size(), 9);
    EXPECT_EQ(read.notes.last().greek(),
              QStringLiteral("Τα μηνύματα που προωθούνται μέσα σε 8 προωθημένα δεν διαβάστηκαν."));
}

// Opaque-signed mail reads as its clear-signed twin, its signature unchecked
// and said so; encrypted and damaged mail say they cannot be read.
TEST(WrappedMessages, SmimeSignedAndEncrypted)
{
    const QString signedNote = QStringLiteral(
        "Το μήνυμα είναι υπογεγραμμένο (S/MIME): διαβάστηκε το περιεχόμενό του, χωρίς έλεγχο της υπογραφής.");
    const QList<mail::MailRead> reads = testsupport::expectLinesAndNotes(
        folder,
        {
            {"smime_clear_signed.eml", customersOrder, {}},
            {"smime_opaque_signed.eml", customersOrder, {signedNote}},
            {"smime_encrypted.eml",
             {},
             {QStringLiteral("Το μήνυμα είναι κρυπτογραφημένο (S/MIME) και δεν μπορεί να διαβαστεί: ζητήστε από τον "
                             "αποστολέα να το στείλει χωρίς κρυπτογράφηση.")}},
            {"smime_damaged.eml", {}, {QStringLiteral("Το περιεχόμενο S/MIME του μηνύματος δεν διαβάζεται.")}},
        });
    for (const mail::MailRead &read : reads)
        EXPECT_EQ(read.subject, QStringLiteral("Order"));
}

// A message that is one file, as scanners and ERPs send it, is read as that
// file, by its media type where it has no name.
TEST(WrappedMessages, MessagesThatAreOneFile)
{
    const QList<mail::MailRead> reads = testsupport::expectLinesAndNotes(
        folder, {
                    {"only_pdf.eml", customersOrder.mid(1), {}},
                    {"only_pdf_unnamed.eml", customersOrder.mid(1), {}},
                    {"only_workbook_unnamed.eml", {QStringLiteral("Κωδικός | Ποσότητα"), QStringLiteral("A1 | 4")}, {}},
                    {"only_csv.eml", {QStringLiteral("A1 | 4"), QStringLiteral("B2 | 7")}, {}},
                    {"only_photo_unnamed.eml",
                     {},
                     {QStringLiteral(
                         "att1: εικόνα ή σαρωμένο έγγραφο, δεν διαβάστηκε (ενεργοποιήστε την «Ανάγνωση χειρόγραφων» "
                         "στις Ρυθμίσεις)")}},
                });
    for (const mail::MailRead &read : reads)
        EXPECT_TRUE(read.content.isEmpty());
}

// Python's email package reads a file that begins with a mailbox's envelope
// line or the cut end of a Received header by the headers after them, and one
// without headers as body text alone; so do we, the last with a note.
TEST(WrappedMessages, FilesThatBeginBeforeTheirHeaders)
{
    const QList<testsupport::MessageCase> cases = {
        {"envelope_line.eml", {QStringLiteral("2 κιβ νερό"), QStringLiteral("3 κιβ σόδα")}, {}},
        {"cut_received_header.eml", {QStringLiteral("2 κιβ νερό"), QStringLiteral("3 κιβ σόδα")}, {}},
        {"no_headers.eml",
         {QStringLiteral("Παραγγελία από την Κάβα"), QStringLiteral("2 κιβ νερό")},
         {QStringLiteral("Το μήνυμα δεν αρχίζει με επικεφαλίδες: διαβάστηκε ολόκληρο ως κείμενο.")}},
    };
    QStringList paths;
    for (const testsupport::MessageCase &c : cases)
        paths.append(qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + folder + u'/'
                     + QLatin1String(c.file));
    const QStringList python = testsupport::runPython(
        testsupport::pythonForEachMessage()
            + QStringLiteral(
                "    print(json.dumps({'subject': str(m['subject'] or ''),\n"
                "        'address': sender.addr_spec if sender else '',\n"
                "        'body': m.get_payload(decode=True).decode('utf-8').replace('\\r\\n', '\\n').strip()}))\n"),
        paths);
    const QList<mail::MailRead> reads = testsupport::expectLinesAndNotes(folder, cases);
    ASSERT_EQ(python.size(), reads.size());
    for (qsizetype i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        const QJsonObject theirs = QJsonDocument::fromJson(python[i].toUtf8()).object();
        EXPECT_EQ(reads[i].subject, theirs[QStringLiteral("subject")].toString());
        EXPECT_EQ(reads[i].fromEmail, theirs[QStringLiteral("address")].toString());
        EXPECT_EQ(reads[i].content.split(QStringLiteral("\r\n")).join(u'\n').trimmed(),
                  theirs[QStringLiteral("body")].toString());
    }
}

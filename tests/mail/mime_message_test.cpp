/*
 * Runs whole messages, from fixture files or built in place, through the parser and checks
 * headers, body lines, attachments and the notes on doubtful text. The header test stops at
 * readMessageParts and compares it with Python's email package; the others go through
 * parseMessage, which also turns body and attachments into lines. Expected lines hold the body
 * first and then the attachments. Notes are compared as a complete list, so an extra warning fails
 * a test just as a missing one does.
 */
#include "mail/mime_message.h"
#include "mail/mime_parts_p.h"

#include "tests/mail/fixtures.h"
#include "tests/mail/message_cases.h"
#include "tests/support/coro.h"
#include "tests/support/python_oracle.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The name may carry a subfolder, as in "untidy/x.eml", since it is simply appended to the folder.
QByteArray message(const QString &name)
{
    return testsupport::fixtureBytes(QStringLiteral("mail"), name);
}

// Runs the parsing task to its end, so that the tests can stay plain functions.
mail::MailRead parsed(const QByteArray &raw)
{
    return testsupport::runTask(mail::parseMessage(raw));
}

// Leaves out attachments without a name, because the Python side lists only parts that have one;
// the two lists could not match otherwise.
QStringList namesOf(const mail::MessageParts &parts)
{
    QStringList names;
    for (const mail::NamedFile &file : parts.attachments) {
        if (!file.name.isEmpty())
            names.append(file.name);
    }
    return names;
}

}  // namespace

// Python's email package decodes subject, sender name, sender address and file
// names of every fixture independently of us.
TEST(ParseMessage, HeadersAsPythonDecodesThem)
{
    const QString folder = qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/mail");
    // Takes what lies directly in the folder, not in its subfolders. A new .eml file placed there
    // is compared with Python without a change here.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    // With an empty list, for instance when the environment variable is not set, the loop below
    // would check nothing and the test would pass.
    ASSERT_FALSE(files.isEmpty());
    // The added lines continue the body of the Python loop, so they must keep its indent of four
    // spaces. Each message is printed as one line of JSON, which keeps line breaks inside a value
    // from upsetting the count.
    const QStringList expected = testsupport::runPython(
        testsupport::pythonForEachMessage()
            + QStringLiteral(
                "    print(json.dumps({'subject': str(m['subject'] or ''),\n"
                "        'name': sender.display_name if sender else '', 'address': sender.addr_spec if sender else '',\n"
                "        'files': [p.get_filename() for p in m.walk() if p.get_filename()]}))\n"),
        [&] {
            // Python opens the files itself, so it gets full paths and not the bare names that
            // entryList gives.
            QStringList paths;
            for (const QString &file : files)
                paths.append(folder + u'/' + file);
            return paths;
        }());
    ASSERT_EQ(expected.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject python = QJsonDocument::fromJson(expected[i].toUtf8()).object();
        // The parts are read directly because the file names are checked from their attachments.
        const mail::MessageParts parts = mail::readMessageParts(message(files[i]));
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_EQ(parts.subject, python[QStringLiteral("subject")].toString());
        EXPECT_EQ(parts.fromName, python[QStringLiteral("name")].toString());
        EXPECT_EQ(parts.fromEmail, python[QStringLiteral("address")].toString());
        QStringList pythonFiles;
        for (const QJsonValue &name : python[QStringLiteral("files")].toArray())
            pythonFiles.append(name.toString());
        // Compares order and repeats as well as names: Python's walk goes through the parts depth
        // first, and the attachments must come in that same order.
        EXPECT_EQ(namesOf(parts), pythonFiles);
    }
}

TEST(ParseMessage, BodiesAndAttachmentsToLines)
{
    // Empty notes are an expectation too: passing over the cid image or the signature must not
    // leave a warning. Table rows, whether from the HTML body or from an attachment, arrive as one
    // line each with " | " between the cells.
    const struct {
        const char16_t *file;
        QStringList lines;
        QStringList notes;
    } cases[] = {
        {u"qp_windows1253_alternative.eml",
         {QStringLiteral("Καλημέρα σας,"), QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός πορτοκάλι"),
          QStringLiteral("Ευχαριστώ")},
         {}},
        {u"iso8859_7_8bit.eml", {QStringLiteral("5 κιβ μπύρα Άλφα"), QStringLiteral("1 τεμ ούζο 700ml")}, {}},
        {u"utf8_base64_split_subject.eml", {QStringLiteral("Γεια σας"), QStringLiteral("10 τεμ λεμονάδα")}, {}},
        {u"greek_reply.eml",
         {QStringLiteral("Καλησπέρα,"), QStringLiteral("Ακόμα 2 κιβ νερό"), QStringLiteral("και 1 κιβ σόδα"),
          QStringLiteral("Ευχαριστώ")},
         {}},
        {u"rfc2231_names.eml",
         {QStringLiteral("Στείλαμε τα αρχεία."), QStringLiteral("Κωδικός | Ποσότητα"), QStringLiteral("A1 | 4"),
          QStringLiteral("B2 | 7"), QStringLiteral("C3 | 1")},
         {}},
        // The HTML root of the related part is the body; the small cid image is passed over.
        {u"outlook_html_cid.eml",
         {QStringLiteral("Καλημέρα,"), QStringLiteral("3 | κιβ νερό"), QStringLiteral("2 | τεμ χυμός & σόδα")},
         {}},
        // The PDF inside the signed part is found and read; the signature is passed over.
        {u"signed_pdf.eml",
         {QStringLiteral("Η παραγγελία στο συνημμένο."), QStringLiteral("Παραγγελία"), QStringLiteral("2 κιβ νερό"),
          QStringLiteral("3 τεμ χυμός")},
         {}},
        {u"forwarded_mixed.eml", {QStringLiteral("Σας προωθώ την παραγγελία."), QStringLiteral("D4 | 6")}, {}},
        {u"unknown_charset.eml",
         {QStringLiteral("2 κιβ νερό")},
         {QStringLiteral(
             "Το κείμενο του μηνύματος δεν διαβάζεται ως «x-greek-old» και διαβάστηκε ως windows-1253: ελέγξτε "
             "τους χαρακτήρες.")}},
        // Labelled UTF-8, it is read as UTF-8 however little of it reads.
        {u"false_utf8.eml",
         {QStringLiteral("2 \uFFFD\uFFFD\uFFFD \uFFFD\uFFFD\uFFFD\uFFFD")},
         {QStringLiteral("Κάποιοι χαρακτήρες του μηνύματος δεν διαβάζονται ως «utf-8» και φαίνονται ως «\uFFFD»: "
                         "ελέγξτε τους χαρακτήρες.")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.file).toStdString());
        const mail::MailRead read = parsed(message(QString::fromUtf16(c.file)));
        EXPECT_EQ(read.lines, c.lines);
        EXPECT_EQ(base::greek(read.notes), c.notes);
    }
}

TEST(ParseMessage, BrokenBoundaryStillGivesTheBody)
{
    const mail::MailRead read = parsed(message(QStringLiteral("broken_boundary.eml")));
    EXPECT_EQ(read.subject, QStringLiteral("broken"));
    // Has to stop the test on an empty list, since first() may not be called on one. Only the
    // first line is fixed; what else the damaged message yields is left open.
    ASSERT_FALSE(read.lines.isEmpty());
    EXPECT_EQ(read.lines.first(), QStringLiteral("4 κιβ νερό"));
}

TEST(ParseMessage, BodyChoiceAndPartRules)
{
    // Adds the blank line between headers and body itself, so the headers passed in must not end
    // in a line break: the body would then begin with an empty line.
    const auto raw = [](const char *headers, const char *body) {
        return QByteArray("From: a@example.gr\r\nSubject: s\r\nMIME-Version: 1.0\r\n") + headers + "\r\n\r\n" + body;
    };
    // A related message whose "start" names its second child.
    mail::MailRead read =
        parsed(raw("Content-Type: multipart/related; boundary=b; start=\"<two@x>\"",
                   "--b\r\nContent-Type: text/csv; name=first.csv\r\nContent-ID: <one@x>\r\n\r\nX1,2\r\n"
                   "--b\r\nContent-Type: text/plain\r\nContent-ID: <two@x>\r\n\r\nbody line\r\n--b--\r\n"));
    // Without "start" the first child would be the root. Here the second is the body, and the CSV,
    // though it stands first in the message, is read as an attachment and its row follows the
    // body.
    EXPECT_EQ(read.content, QStringLiteral("body line"));
    EXPECT_EQ(read.lines, (QStringList{QStringLiteral("body line"), QStringLiteral("X1 | 2")}));

    // A UTF-8 body keeps its byte-order mark; quoted-printable by our decoder.
    read = parsed(raw("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable",
                      "=EF=BB=BF=CE=B1 =3D 1=\r\n0 =4"));
    // Traced: "=EF=BB=BF" is the mark U+FEFF, "=CE=B1" is "α", "=3D" is "=", the soft break joins
    // "1" and "0" into "10", and the incomplete "=4" stays.
    EXPECT_EQ(read.content, QChar(0xFEFF) + QStringLiteral("α = 10 =4"));
}

// Messages as senders get them wrong: a byte that does not read costs that
// byte alone, UTF-16 goes in the order of its mark, labels that are wrong are
// read for what the part holds, and a header is one line.
TEST(ParseMessage, UntidyCharacterSetsAndLabels)
{
    // The note names the character set the text was read in, so it says "utf-8" also for a body
    // that declares none.
    const auto lossy = [](const char *charset) {
        return QStringLiteral("Κάποιοι χαρακτήρες του μηνύματος δεν διαβάζονται ως «%1» και φαίνονται ως «\uFFFD»: "
                              "ελέγξτε τους χαρακτήρες.")
            .arg(QLatin1String(charset));
    };
    // Shared by both UTF-16 fixtures, so the two byte orders have to give the very same lines, and
    // by the text wrongly labelled as base64.
    const QStringList water{QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός")};
    const struct {
        const char *file;
        QString subject;
        QString fromName;
        QStringList lines;
        QStringList notes;
    } cases[] = {
        {"utf8_stray_byte.eml",
         QStringLiteral("order"),
         {},
         {QStringLiteral("Παραγγελία"), QStringLiteral("2 κιβ νερό\uFFFD"), QStringLiteral("3 τεμ χυμός")},
         {lossy("utf-8")}},
        {"iso8859_7_undefined_byte.eml",
         QStringLiteral("order"),
         {},
         {QStringLiteral("5 κιβ μπύρα\uFFFD"), QStringLiteral("1 τεμ ούζο")},
         {lossy("iso-8859-7")}},
        {"unlabelled_utf8_stray_byte.eml",
         QStringLiteral("order"),
         {},
         {QStringLiteral("Καλημέρα σας,"), QStringLiteral("2 κιβ \uFFFDνερό")},
         {lossy("utf-8")}},
        {"unlabelled_windows1253.eml",
         QStringLiteral("order"),
         {},
         {QStringLiteral("Καλημέρα σας,"), QStringLiteral("2 κιβ νερό")},
         {QStringLiteral("Το κείμενο του μηνύματος δεν δηλώνει κωδικοποίηση και διαβάστηκε ως windows-1253: ελέγξτε "
                         "τους χαρακτήρες.")}},
        {"utf16_big_endian_bom.eml", QStringLiteral("order"), {}, water, {}},
        {"utf16_little_endian_bom.eml", QStringLiteral("order"), {}, water, {}},
        {"base64_label_plain_text.eml",
         QStringLiteral("order"),
         {},
         water,
         {QStringLiteral("Το κείμενο του μηνύματος δηλώνεται ως base64 αλλά δεν είναι· διαβάστηκε όπως είναι: ελέγξτε "
                         "τους χαρακτήρες.")}},
        {"type_without_subtype.eml",
         QStringLiteral("order"),
         {},
         {QStringLiteral("2 κιβ νερό")},
         {QStringLiteral("Ο τύπος του κειμένου του μηνύματος δεν δηλώνεται πλήρως· διαβάστηκε ως απλό κείμενο.")}},
        {"header_words_line_feed_nul.eml",
         QStringLiteral("Παραγγελία"),
         QStringLiteral("Κάβα"),
         {QStringLiteral("x")},
         {}},
        {"header_words_stray_byte.eml",
         QStringLiteral("Παραγγελία\uFFFD"),
         QStringLiteral("Κάβα\uFFFD"),
         {QStringLiteral("x")},
         {}},
        {"csv_character_sets.eml",
         QStringLiteral("order"),
         {},
         {QStringLiteral("Στο συνημμένο."), QStringLiteral("Κωδικός | Ποσότητα"), QStringLiteral("A1 | 4\uFFFD"),
          QStringLiteral("Κωδικός | Ποσότητα"), QStringLiteral("B2 | 7"), QStringLiteral("Νερό | 3")},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const mail::MailRead read = parsed(message(QStringLiteral("untidy/") + QLatin1String(c.file)));
        EXPECT_EQ(read.subject, c.subject);
        EXPECT_EQ(read.fromName, c.fromName);
        EXPECT_EQ(read.lines, c.lines);
        EXPECT_EQ(base::greek(read.notes), c.notes);
    }
}

// Bytes over 127 under the US-ASCII label read as a body without a label:
// windows-1253 where they are not UTF-8 as a whole, and UTF-8 with its Greek
// whole where one byte strays.
TEST(ParseMessage, UsAsciiLabelOverEightBitBytes)
{
    // Unlike the note on lost characters, this one tells that the label was set aside, and %1 is
    // the character set used in its place.
    const auto readAs = [](const char *charset) {
        return QStringLiteral(
                   "Το κείμενο του μηνύματος δεν διαβάζεται ως «us-ascii» και διαβάστηκε ως %1: ελέγξτε τους χαρακτήρες.")
            .arg(QLatin1String(charset));
    };
    // The second message earns two notes and their order is checked: first that it was read as
    // UTF-8 against its label, then that a character in it did not read.
    testsupport::expectLinesAndNotes(
        QStringLiteral("mail/untidy"),
        {
            {"us_ascii_windows1253.eml",
             {QStringLiteral("Καλημέρα σας,"), QStringLiteral("2 κιβ νερό")},
             {readAs("windows-1253")}},
            {"us_ascii_utf8_stray_byte.eml",
             {QStringLiteral("Καλημέρα σας,"), QStringLiteral("2 κιβ \uFFFDνερό")},
             {readAs("utf-8"),
              QStringLiteral("Κάποιοι χαρακτήρες του μηνύματος δεν διαβάζονται ως «utf-8» και φαίνονται ως "
                             "«\uFFFD»: ελέγξτε τους χαρακτήρες.")}},
        });
}

// Labelled base64 is decoded only where it is base64: lines of its letters
// alone, a multiple of 4 of them.
TEST(ParseMessage, TextLabelledBase64)
{
    // Expected for both texts that only claim to be base64; they are then read as they stand.
    const QString notBase64 = QStringLiteral(
        "Το κείμενο του μηνύματος δηλώνεται ως base64 αλλά δεν είναι· διαβάστηκε όπως είναι: ελέγξτε τους χαρακτήρες.");
    // A decoder that skips foreign characters would turn "Order for tomorrow" into meaningless
    // bytes; the spaces inside the line show that it is no base64. Spaces at the end of a line are
    // different: the last message has them and is still decoded, without a note.
    testsupport::expectLinesAndNotes(
        QStringLiteral("mail/untidy"),
        {
            {"base64_label_latin_text.eml",
             {QStringLiteral("Order for tomorrow"), QStringLiteral("2 cases water")},
             {notBase64}},
            {"base64_label_plain_text.eml", {QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός")}, {notBase64}},
            {"base64_trailing_spaces.eml", {QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός")}, {}},
        });
}

// Paragraphs that hold only a byte-order mark, zero-width characters or white
// space give no line; a zero-width character beside text stays with it.
TEST(ParseMessage, HtmlLinesThatShowEmpty)
{
    const mail::MailRead read = parsed(message(QStringLiteral("untidy/html_invisible_lines.eml")));
    // The escape takes exactly four hex digits, so the last text is a zero-width space followed by
    // the digit 3.
    EXPECT_EQ(read.lines, (QStringList{QStringLiteral("Καλημέρα,"), QStringLiteral("2 κιβ νερό"),
                                       QStringLiteral("\u200B3 τεμ χυμός")}));
}

// A sender without an address gives its name and no address, so that nothing
// is learned from one.
TEST(ParseMessage, SendersWithoutAnAddress)
{
    const struct {
        const char *file;
        QString name;
    } cases[] = {
        {"from_name_without_address.eml", QStringLiteral("Μαρία")},
        {"from_empty_address.eml", QStringLiteral("Κάβα Νίκος")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const mail::MailRead read = parsed(message(QStringLiteral("untidy/") + QLatin1String(c.file)));
        EXPECT_EQ(read.fromName, c.name);
        // A null and an empty QString compare as equal, so either one passes here.
        EXPECT_EQ(read.fromEmail, QString());
    }
}

// Nesting far deeper than any mail stops at the depth limit instead of
// exhausting the stack.
TEST(ParseMessage, DeepNestingIsBounded)
{
    // Builds 5000 multiparts, one inside the other. Round 0 opens a part at "--b0", the boundary
    // of the message itself, and declares b1 for its content; the last round opens at "--b4999"
    // and declares b5000, which holds the only text.
    QByteArray body;
    QByteArray closing;
    for (int depth = 0; depth < 5000; ++depth) {
        body += "--b" + QByteArray::number(depth) + "\r\nContent-Type: multipart/mixed; boundary=b"
                + QByteArray::number(depth + 1) + "\r\n\r\n";
        // Put in front, so that the inner boundaries close before the outer ones: "--b4999--"
        // comes first and "--b0--" last.
        closing.prepend("--b" + QByteArray::number(depth) + "--\r\n");
    }
    body += "--b5000\r\nContent-Type: text/plain\r\n\r\ndeep\r\n--b5000--\r\n" + closing;
    const QByteArray raw =
        "Subject: deep\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n" + body;
    const mail::MailRead read = parsed(raw);
    EXPECT_EQ(read.subject, QStringLiteral("deep"));
    // The text lies below the depth limit, so it is left out, while the headers of the message are
    // still read and no exception is raised.
    EXPECT_TRUE(read.lines.isEmpty());
}

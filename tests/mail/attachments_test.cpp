/*
 * Checks how the files attached to a message become order lines and notes for the clerk. A reader
 * takes the files one after another through add and gathers the text in lines() and the remarks in
 * notes(), in the order of the calls, so one test can feed several files and compare both lists at
 * the end. Pictures and scans need the AI hook, a program-wide slot that a reader copies when it
 * is constructed; a test must therefore fill the slot before it creates the reader. Files that
 * cannot be read leave a note and do not stop those after them.
 */
#include "mail/attachments.h"
#include "mail/pdf_text.h"

#include "platform/errors.h"

#include "tests/mail/fixtures.h"
#include "tests/support/coro.h"
#include "tests/support/peak_memory.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include <memory>

using mail::Attachments;

namespace {

// Reading is a coroutine; running the task here lets the tests check lines and notes on the very
// next line.
void add(Attachments &reader, const QString &name, const QByteArray &bytes)
{
    testsupport::runTask(reader.add(name, bytes));
}

// A PDF of `pages` pages, each with one line: "σελίδα" and its number.
QByteArray pdfOfPages(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Set before the painter starts, because the first page takes its size at that moment.
    writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // The painter opens the first page itself; calling newPage() for it too would put a blank
        // page in front and upset the page counts.
        if (page > 1)
            writer.newPage();
        painter.drawText(QPointF(100, 200), QStringLiteral("σελίδα %1").arg(page));
    }
    // Ending the painter writes the closing part of the PDF into the buffer. Without it, bytes
    // would be returned as an unfinished file.
    painter.end();
    return bytes;
}

// The end of the note for a picture or a scan when no hook is set. It starts with the colon, so
// tests put the file name directly before it.
const QString aiOff = QStringLiteral(
    ": εικόνα ή σαρωμένο έγγραφο, δεν διαβάστηκε (ενεργοποιήστε την «Ανάγνωση χειρόγραφων» στις Ρυθμίσεις)");

// Every test leaves the program-wide slot empty again.
class AttachmentsTest : public testing::Test {
protected:
    void TearDown() override { mail::aiReadingHook() = nullptr; }
};

}  // namespace

TEST_F(AttachmentsTest, KindsByExtension)
{
    Attachments reader;
    // The two pictures sit on either side of a limit: with 30001 bytes one gets a note, with 30000
    // the other is passed over in silence, as small pictures in a mail often are mere decoration.
    add(reader, QStringLiteral("photo.JPG"), QByteArray(30001, 'x'));
    add(reader, QStringLiteral("small.png"), QByteArray(30000, 'x'));
    add(reader, QStringLiteral("invite.ics"), "BEGIN:VCALENDAR");
    add(reader, QStringLiteral("letter.docx"), "PK");
    add(reader, QStringLiteral("README"), "text");
    add(reader, QStringLiteral(".pdf"), "%PDF");
    add(reader, QStringLiteral("folder.v2/file"), "x");
    add(reader, QStringLiteral("old.xls"), "x");
    add(reader, QStringLiteral("list.CSV"), "A1;2\n");
    EXPECT_EQ(reader.lines(), QStringList{QStringLiteral("A1 | 2")});
    // Six of the nine files leave a note. The small picture and the calendar invitation are
    // skipped quietly, and the table was read. A name that is only ".pdf" and a dot in a folder
    // name give no extension, so both files count as unknown types.
    EXPECT_EQ(base::greek(reader.notes()),
              (QStringList{QStringLiteral("photo.JPG") + aiOff,
                           QStringLiteral("letter.docx: τύπος αρχείου που δεν διαβάζεται"),
                           QStringLiteral("README: τύπος αρχείου που δεν διαβάζεται"),
                           QStringLiteral(".pdf: τύπος αρχείου που δεν διαβάζεται"),
                           QStringLiteral("folder.v2/file: τύπος αρχείου που δεν διαβάζεται"),
                           QStringLiteral("old.xls: σφάλμα ανάγνωσης (παλιό αρχείο .xls: ζητήστε το ως .xlsx)")}));
}

TEST_F(AttachmentsTest, UnnamedFilesAreCountedByCall)
{
    Attachments reader;
    add(reader, {}, "a");
    add(reader, QStringLiteral("named.doc"), "b");
    add(reader, {}, "c");
    // The number is the position among all calls, not among the unnamed files: the named file was
    // the second, so the next unnamed one is att3.
    EXPECT_EQ(base::greek(reader.notes()), (QStringList{QStringLiteral("att1: τύπος αρχείου που δεν διαβάζεται"),
                                                        QStringLiteral("named.doc: τύπος αρχείου που δεν διαβάζεται"),
                                                        QStringLiteral("att3: τύπος αρχείου που δεν διαβάζεται")}));
}

TEST_F(AttachmentsTest, PdfTextScansAndBrokenFiles)
{
    Attachments reader;
    add(reader, QStringLiteral("order.pdf"),
        testsupport::fixtureBytes(QStringLiteral("pdf"), QStringLiteral("order.pdf")));
    // This file opens but yields no text, so it is treated like a picture; the next one does not
    // open at all and gets an error note.
    add(reader, QStringLiteral("scan.pdf"),
        testsupport::fixtureBytes(QStringLiteral("pdf"), QStringLiteral("scanned.pdf")));
    add(reader, QStringLiteral("fake.pdf"), "just text");
    EXPECT_EQ(reader.lines(),
              (QStringList{QStringLiteral("Παραγγελία"), QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός")}));
    EXPECT_EQ(base::greek(reader.notes()),
              (QStringList{QStringLiteral("scan.pdf") + aiOff,
                           QStringLiteral("fake.pdf: σφάλμα ανάγνωσης (το PDF δεν ανοίγει)")}));
}

// A file of thousands of pages is read to its 200th, and the clerk is told.
TEST_F(AttachmentsTest, PdfReadToItsPageCap)
{
    Attachments reader;
    // One file is 50 pages over the cap and the other exactly at it; only the first may produce a
    // note. The expected texts spell out 200 and 250, so they must change together with
    // maxPdfPages.
    add(reader, QStringLiteral("catalog.pdf"), pdfOfPages(mail::maxPdfPages + 50));
    add(reader, QStringLiteral("order.pdf"), pdfOfPages(mail::maxPdfPages));
    // Each page gives one line, so index 199 is the last line of the first file and the final line
    // ends the second. The assertion protects the indexing that follows.
    ASSERT_EQ(reader.lines().size(), 2 * mail::maxPdfPages);
    EXPECT_EQ(reader.lines()[mail::maxPdfPages - 1], QStringLiteral("σελίδα 200"));
    EXPECT_EQ(reader.lines().last(), QStringLiteral("σελίδα 200"));
    EXPECT_EQ(base::greek(reader.notes()),
              QStringList{QStringLiteral("catalog.pdf: διαβάστηκαν μόνο οι πρώτες 200 σελίδες από 250")});
}

// A table of many rows is read in full without holding the screen still.
TEST_F(AttachmentsTest, ALargeTableIsReadOffTheScreensThread)
{
    QByteArray csv = QStringLiteral("κωδικός;ποσότητα\r\n").toUtf8();
    constexpr int rows = 300'000;
    for (int n = 0; n < rows; ++n)
        csv += "LEM-" + QByteArray::number(n) + ";5\r\n";
    Attachments reader;
    // Started only after the table has been built, so the time spent on building it is not counted
    // as a stall.
    testsupport::StallWatch stalls;
    add(reader, QStringLiteral("stock.csv"), csv);
    EXPECT_LT(stalls.longestMs(), 500 * testsupport::sanitizerSlowdown);
    // The header is a line as well, hence one more than the data rows, whose numbers end at
    // 299999.
    ASSERT_EQ(reader.lines().size(), rows + 1);
    EXPECT_EQ(reader.lines().last(), QStringLiteral("LEM-299999 | 5"));
}

TEST_F(AttachmentsTest, AiReadingThroughTheHookCopiedAtTheStart)
{
    // Shared, because the lambda is copied into the slot and again into the reader, and each copy
    // has to record its calls in the same list.
    const auto asked = std::make_shared<QStringList>();
    mail::aiReadingHook() = [asked](QByteArray bytes, QString name) -> QCoro::Task<mail::AiReading> {
        asked->append(name);
        // The exception leaves through the task and must end up as a note for this file alone,
        // with its message in brackets.
        if (name.startsWith(u"bad"))
            throw platform::CloudAiError(QStringLiteral("Το κλειδί AI δεν είναι έγκυρο."));
        // The second line reports how many bytes arrived, which lets the test see that the whole
        // picture was handed over.
        co_return mail::AiReading{QStringLiteral("Ταβέρνα"),
                                  {QStringLiteral("2 κιβ νερό"), QString::number(bytes.size())}};
    };
    // Has to be created while the slot is still filled, as later changes to the slot do not reach
    // it.
    Attachments reader;
    mail::aiReadingHook() = nullptr;  // switched off while the message is read
    add(reader, QStringLiteral("photo.jpeg"), QByteArray(40000, 'x'));
    add(reader, QStringLiteral("scan.pdf"),
        testsupport::fixtureBytes(QStringLiteral("pdf"), QStringLiteral("scanned.pdf")));
    add(reader, QStringLiteral("bad.png"), QByteArray(30001, 'x'));
    EXPECT_EQ(*asked,
              (QStringList{QStringLiteral("photo.jpeg"), QStringLiteral("scan.pdf"), QStringLiteral("bad.png")}));
    // Only the picture's lines are compared: the second line for the scan depends on the size of
    // the bytes sent for it.
    EXPECT_EQ(reader.lines().mid(0, 2), (QStringList{QStringLiteral("2 κιβ νερό"), QStringLiteral("40000")}));
    EXPECT_EQ(base::greek(reader.notes()),
              (QStringList{QStringLiteral("photo.jpeg: διαβάστηκε με AI (2 γραμμές). Ελέγξτε τις ποσότητες."),
                           QStringLiteral("scan.pdf: διαβάστηκε με AI (2 γραμμές). Ελέγξτε τις ποσότητες."),
                           QStringLiteral("bad.png: δεν διαβάστηκε (Το κλειδί AI δεν είναι έγκυρο.)")}));
    EXPECT_TRUE(Attachments().lines().isEmpty());
}

TEST(FileExtension, LastComponentAfterItsFirstCharacter)
{
    // Only the part after the last slash or backslash counts, and a dot at its very start does
    // not. From there the last dot decides and the result is lower case: "a.tar.GZ" gives ".gz",
    // and "a." gives a lone dot.
    const struct {
        const char16_t *name;
        const char16_t *extension;
    } cases[] = {
        {u"a.PDF", u".pdf"},   {u".pdf", u""},  {u"x/.hidden", u""}, {u"dir.d\\file", u""},
        {u"a.tar.GZ", u".gz"}, {u"noext", u""}, {u"a.", u"."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mail::fileExtension(QString::fromUtf16(c.name)), QString::fromUtf16(c.extension));
}

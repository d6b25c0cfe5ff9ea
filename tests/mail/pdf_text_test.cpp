#include "mail/pdf_text.h"

#include "engine/format_error.h"

#include "tests/mail/fixtures.h"
#include "tests/mail/pdftotext.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QHash>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray pdf(const char *name)
{
    return testsupport::fixtureBytes(QStringLiteral("pdf"), QString::fromLatin1(name));
}

QStringList linesOf(const QByteArray &bytes)
{
    return testsupport::runTask(mail::pdfLines(bytes)).lines;
}

QString failureOf(const QByteArray &bytes)
{
    try {
        linesOf(bytes);
    } catch (const engine::FormatError &error) {
        return error.message();
    }
    return {};
}

QList<QSize> pictureSizes(const QByteArray &bytes)
{
    QList<QSize> sizes;
    for (const QByteArray &jpeg : testsupport::runTask(mail::pdfImages(bytes))) {
        const QImage image = QImage::fromData(jpeg, "JPEG");
        EXPECT_FALSE(image.isNull());
        sizes.append(image.size());
    }
    return sizes;
}

// A PDF written by Qt with zero margins: each text at (x, y) points from the top left.
QByteArray qtPdf(const QList<std::pair<QPointF, QString>> &texts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(300, 200), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    for (const auto &[at, text] : texts)
        painter.drawText(at, text);
    painter.end();
    return bytes;
}

QStringList loggedMessages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedMessages.append(message);
}

}  // namespace

// Words part at a tenth of the font size, as pdftotext parts them, and at
// xTol (3 points) whatever the size: 2 points apart in 12-point text is a word
// space, 4 points always.
TEST(PdfLines, GapsStepsAndOrderFromCharacterBoxes)
{
    EXPECT_EQ(linesOf(pdf("gaps.pdf")),
              (QStringList{QStringLiteral("ab cd"), QStringLiteral("ef gh"), QStringLiteral("ij kl"),
                           QStringLiteral("mn op"), QStringLiteral("qr"), QStringLiteral("st"), QStringLiteral("uv wx"),
                           QStringLiteral("2 κιβ νερό")}));
    EXPECT_EQ(linesOf(pdf("order.pdf")),
              (QStringList{QStringLiteral("Παραγγελία"), QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός")}));
}

TEST(PdfLines, QtWrittenTextTopDown)
{
    const QByteArray bytes = qtPdf({{QPointF(10, 120), QStringLiteral("κάτω")},
                                    {QPointF(10, 30), QStringLiteral("πάνω 5 κιβ")},
                                    {QPointF(150, 31), QStringLiteral("δεξιά")}});
    EXPECT_EQ(linesOf(bytes), (QStringList{QStringLiteral("πάνω 5 κιβ δεξιά"), QStringLiteral("κάτω")}));
}

// A larger amount stands on its label's line whether it shares the label's
// baseline, its top or its middle, or stands a little higher; beside a label of
// two lines it joins one of them and leaves the other whole.
TEST(PdfLines, LargerAmountsBesideTheirLabels)
{
    EXPECT_EQ(linesOf(pdf("amounts.pdf")),
              (QStringList{QStringLiteral("Σύνολο κιβωτίων: 24"), QStringLiteral("Κιβώτια νερό: 25"),
                           QStringLiteral("Φιάλες κρασί: 26"), QStringLiteral("Τεμάχια χυμός: 27"),
                           QStringLiteral("Σύνολο 36"), QStringLiteral("παραγγελίας:")}));
}

TEST(PdfLines, LigaturesRotationFormsAndScans)
{
    EXPECT_EQ(linesOf(pdf("ligature.pdf")), QStringList{QStringLiteral("filter flat")});
    EXPECT_EQ(linesOf(pdf("rotated.pdf")),
              (QStringList{QStringLiteral("Παραγγελία"), QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός")}));
    EXPECT_EQ(linesOf(pdf("form.pdf")), (QStringList{QStringLiteral("Ποσότητα:"), QStringLiteral("24 boxes")}));
    EXPECT_TRUE(linesOf(pdf("scanned.pdf")).isEmpty());
    EXPECT_EQ(linesOf(pdf("twelve_pages.pdf")).size(), 12);
}

// pdftotext, an independent reader, reads the same lines from text drawn one
// glyph at a time at every size, condensed and kerned, from large headings with
// spread letters and from pages turned every way. A page turned over upright text reads as the
// upright page (pdftotext reads one turned by 270 degrees bottom line first).
TEST(PdfLines, GlyphByGlyphTextAndTurnedPagesAsPdftotextReadsThem)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QProcess writer;
    writer.start(
        QStringLiteral("/usr/bin/python3"),
        {qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/mail/pdf_layouts.py"), folder.path()});
    ASSERT_TRUE(writer.waitForFinished(60000) && writer.exitCode() == 0) << writer.readAllStandardError().toStdString();
    const QStringList files = QString::fromUtf8(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 12);

    // One page of all.pdf per file, in their order.
    const QList<QStringList> pages = testsupport::pdftotextPages(dir.filePath(QStringLiteral("all.pdf")));
    ASSERT_EQ(pages.size(), files.size());
    QHash<QString, QStringList> theirs;
    for (qsizetype i = 0; i < files.size(); ++i)
        theirs[files[i]] = pages[i];

    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile pdfFile(dir.filePath(file));
        ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
        const QString reference = file.startsWith(QStringLiteral("turned_")) ? QStringLiteral("upright.pdf") : file;
        EXPECT_EQ(linesOf(pdfFile.readAll()), theirs.value(reference));
    }
}

TEST(PdfLines, FilesThatDoNotOpen)
{
    EXPECT_EQ(failureOf("plain text, named .pdf"), QStringLiteral("το PDF δεν ανοίγει"));
    EXPECT_EQ(failureOf(QByteArray()), QStringLiteral("το PDF δεν ανοίγει"));
    EXPECT_EQ(failureOf(pdf("locked.pdf")), QStringLiteral("το PDF προστατεύεται με κωδικό"));
    EXPECT_THROW(testsupport::runTask(mail::pdfImages("nope")), engine::FormatError);
}

// A damaged file is still read, and what Poppler says about it stays off the
// program's standard error and log.
TEST(PdfLines, DamagedFileReadQuietly)
{
    QByteArray broken = pdf("order.pdf");
    broken.truncate(broken.indexOf("startxref"));
    broken.replace("/Length", "/Lenxth");
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(captured.handle(), STDERR_FILENO);
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const QStringList lines = linesOf(broken);
    qInstallMessageHandler(previous);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_EQ(lines.first(), QStringLiteral("Παραγγελία"));
    EXPECT_EQ(captured.readAll(), QByteArray());
    EXPECT_EQ(loggedMessages, QStringList());
}

TEST(PdfImages, LongerSideSixteenHundredAtMostFivePages)
{
    EXPECT_EQ(pictureSizes(pdf("landscape.pdf")), QList<QSize>{QSize(1600, 1131)});
    EXPECT_EQ(pictureSizes(pdf("rotated.pdf")), QList<QSize>{QSize(1200, 1600)});
    EXPECT_EQ(pictureSizes(pdf("twelve_pages.pdf")), QList<QSize>(5, QSize(1600, 1200)));
    EXPECT_EQ(pictureSizes(pdf("thin_page.pdf")), QList<QSize>{QSize(1, 1600)});
    for (const QSize &size : pictureSizes(pdf("zero_size.pdf")))
        EXPECT_TRUE(size.width() >= 1 && size.height() >= 1);
    const QImage page = QImage::fromData(testsupport::runTask(mail::pdfImages(pdf("order.pdf"))).first(), "JPEG");
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white)) << "white paper";
}

// PDFs saved by LibreOffice Writer and Calc read the words pdftotext reads, line
// for line. LibreOffice starts slowly: every document is converted in one run,
// within one test.
#include "mail/pdf_text.h"

#include "tests/mail/pdftotext.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(OfficePdfs, WriterAndCalcReadAsPdftotextReadsThePage)
{
    QTemporaryDir folder;
    QProcess writer;
    writer.start(
        QStringLiteral("/usr/bin/python3"),
        {qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/mail/office_pdfs.py"), folder.path()});
    ASSERT_TRUE(writer.waitForFinished(280000) && writer.exitCode() == 0)
        << writer.readAllStandardError().toStdString();
    const QStringList files = QString::fromUtf8(writer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 8);

    QHash<QString, QStringList> ours;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile pdf(QDir(folder.path()).filePath(file));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        ours[file] = testsupport::runTask(mail::pdfLines(pdf.readAll())).lines;
        const QList<QStringList> pages = testsupport::pdftotextPages(pdf.fileName(), true);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(ours[file], pages.first());
    }
    // The order as the engine needs it: the item's words apart, the total on
    // the line of its label.
    const QStringList &calc = ours[QStringLiteral("calc_lato_condensed.pdf")];
    EXPECT_TRUE(calc.contains(QStringLiteral("W0310 ΚΡΑΣΙ ΛΕΥΚΟ ΞΗΡΟ 750 ΜΛ 6 ΦΙΑΛΕΣ")))
        << calc.join(u'\n').toStdString();
    EXPECT_TRUE(calc.contains(QStringLiteral("Σύνολο κιβωτίων: 24"))) << calc.join(u'\n').toStdString();
}

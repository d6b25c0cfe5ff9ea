#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QStringList>

namespace mail {

// What a PDF's text layer reads: its lines in reading order, page after page
// (none for a scan without text), from at most maxPdfPages pages.
struct PdfText {
    QStringList lines;
    int pagesRead = 0;
    int pageCount = 0;
};

// Pages read of one PDF: a file of many thousand pages would hold the reader
// for minutes, and an order fills a few.
inline constexpr int maxPdfPages = 200;

// The text lines of a PDF's text layer. A page is read the way its text runs,
// whatever its /Rotate. yTol is the largest vertical step (points) between
// neighbouring characters of one line, at their baselines or at their tops;
// xTol the largest gap inside a word (points), narrowed to a tenth of the
// characters' height where that is less.
// Runs in a worker. Throws engine::FormatError when the PDF does not open or
// needs a password.
QCoro::Task<PdfText> pdfLines(QByteArray bytes, double yTol = 3.0, double xTol = 3.0);

// The first 5 pages as JPEG pictures, the longer side 1600 pixels. Runs in a
// worker; fails as pdfLines.
QCoro::Task<QList<QByteArray>> pdfImages(QByteArray bytes);

}  // namespace mail

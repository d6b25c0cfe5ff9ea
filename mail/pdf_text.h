#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QStringList>

namespace mail {

// The text lines of a PDF's text layer in reading order, page after page; none
// for a scan without text. A page is read the way its text runs, whatever its
// /Rotate. yTol is the largest vertical step (points) between neighbouring
// characters of one line, xTol the largest gap inside a word (points, for
// characters 16 points high; in proportion to their height).
// Runs in a worker. Throws engine::FormatError when the PDF does not open or
// needs a password.
QCoro::Task<QStringList> pdfLines(QByteArray bytes, double yTol = 3.0, double xTol = 3.0);

// The first 5 pages as JPEG pictures, the longer side 1600 pixels. Runs in a
// worker; fails as pdfLines.
QCoro::Task<QList<QByteArray>> pdfImages(QByteArray bytes);

}  // namespace mail

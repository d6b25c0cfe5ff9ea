#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// What pdftotext, an independent reader, reads of each page of a PDF: its
// non-blank lines, white space collapsed. With `layout` the lines are the
// page's physical lines, however its columns stand.
inline QList<QStringList> pdftotextPages(const QString &path, bool layout = false)
{
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")};
    if (layout)
        arguments.prepend(QStringLiteral("-layout"));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), arguments);
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString();
        return {};
    }
    QList<QStringList> pages;
    for (const QString &page : QString::fromUtf8(reader.readAllStandardOutput()).split(u'\f')) {
        QStringList lines;
        for (const QString &line : page.split(u'\n')) {
            if (!line.simplified().isEmpty())
                lines.append(line.simplified());
        }
        pages.append(lines);
    }
    pages.removeLast();  // after the last page's form feed
    return pages;
}

}  // namespace testsupport

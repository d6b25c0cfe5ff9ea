#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>

namespace testsupport {

// One member of a ZIP archive: its name and its bytes.
using ZipMember = std::pair<QString, QByteArray>;

// A ZIP archive of these members in this order, names flagged as UTF-8; deflated
// unless `stored` (stored members keep their XML visible to a fuzzer).
QByteArray zipArchive(const QList<ZipMember> &members, bool stored = false);

// The members of a ZIP archive, in archive order; throws std::runtime_error when
// the bytes are no archive or a member does not unpack.
QList<ZipMember> zipMembers(const QByteArray &zip);

// Text escaped for XML element content and attribute values.
QString xmlEscaped(const QString &text);

// Builds .xlsx workbooks for tests: a complete package (content types, package
// and workbook relationships, workbook, worksheets) to which a test adds what it
// is about, or in which it replaces or removes any part to break it.
class XlsxBuilder {
public:
    // A worksheet from the XML inside its <sheetData> (rows and cells as written).
    XlsxBuilder &sheetXml(const QString &sheetData);

    // A worksheet of inline-string cells, one list per row, from column A; an
    // empty text leaves its cell out.
    XlsxBuilder &sheet(const QList<QStringList> &rows);

    // The shared-string table, one plain entry per text.
    XlsxBuilder &sharedStrings(const QStringList &texts);

    // The shared-string table from the XML inside <sst> (its "si" elements).
    XlsxBuilder &sharedStringsXml(const QString &items);

    // Cell formats, by index from 0, showing these number formats; custom formats
    // are given by id with their format codes.
    XlsxBuilder &styles(const QList<int> &cellFormatIds, const QMap<int, QString> &customFormats = {});

    // The 1904 date system.
    XlsxBuilder &date1904();

    // Adds a part, or replaces the one of that name.
    XlsxBuilder &part(const QString &name, const QByteArray &content);

    // Leaves a part out.
    XlsxBuilder &without(const QString &name);

    // Members stored rather than deflated.
    XlsxBuilder &stored();

    QByteArray build() const;

    // Every part as it would be written, in archive order.
    QList<ZipMember> members() const;

private:
    QStringList m_sheets;  // worksheet documents
    QByteArray m_sharedStrings;
    QByteArray m_styles;
    bool m_date1904 = false;
    QList<ZipMember> m_replaced;
    QStringList m_removed;
    bool m_stored = false;
};

// A workbook of one worksheet holding these rows as inline strings.
QByteArray xlsxFromRows(const QList<QStringList> &rows);

// The column letters of a column index (0 = A).
QString columnLetters(int column);

}  // namespace testsupport

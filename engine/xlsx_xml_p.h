#pragma once

#include <QXmlStreamReader>
#include <optional>

namespace engine {

// One XML part of a workbook. Elements are matched by their namespace and
// local name, so that a part whose writer gave the main namespace a prefix
// («x:row») reads as one without; attributes by their names as written.
class XlsxXml : public QXmlStreamReader {
public:
    // The part's bytes are read as they are when they are UTF-16 (by a
    // byte-order mark or the first "<") or valid UTF-8; invalid UTF-8 is read
    // with its broken sequences replaced.
    explicit XlsxXml(const QByteArray &part);

    // Moves to the next token; false once the document has ended. A part that is
    // not well-formed XML throws the reader's FormatError.
    bool next();

    // The local name of the current element when it is in a namespace of the
    // workbook's parts (or in none), else the empty name.
    QStringView elementName() const;

    // Whether the current start element is a phonetic run, whose text runs are
    // no part of the cell text.
    bool isPhoneticRun() const;
};

// The value of the attribute with this qualified name; absent when missing.
std::optional<QStringView> attributeOf(const QXmlStreamAttributes &attributes, QStringView qualifiedName);

// The text of a string with its «_xHHHH_» escapes decoded («_x000D_» is a
// carriage return; «_x005F_» escapes the underscore of a literal «_xHHHH_»).
QString unescapedText(const QString &text);

}  // namespace engine

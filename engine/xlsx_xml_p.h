#pragma once

#include <QXmlStreamReader>
#include <optional>

namespace engine {

// One XML part of a workbook. Elements and attributes are matched by their
// names as written, prefix included, so namespace processing is off (and an
// undeclared prefix is no error).
class XlsxXml : public QXmlStreamReader {
public:
    explicit XlsxXml(const QString &text);

    // Moves to the next token; false once the document has ended. A part that is
    // not well-formed XML throws the reader's FormatError.
    bool next();

    // Whether the current start element is a phonetic run, whose text runs are
    // no part of the cell text.
    bool isPhoneticRun() const;
};

// The value of the attribute with this qualified name; absent when missing.
std::optional<QStringView> attributeOf(const QXmlStreamAttributes &attributes, QStringView qualifiedName);

}  // namespace engine

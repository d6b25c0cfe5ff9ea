#pragma once

#include "engine/xlsx_reader.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

struct zip;

namespace engine {

// The ZIP container of a workbook, over bytes that must outlive it. All members
// read through one archive share the unpacked-size budget. Throws FormatError.
class XlsxArchive {
public:
    XlsxArchive(const QByteArray &bytes, const XlsxLimits &limits);

    bool contains(const QString &name) const;

    // The member with exactly this name as UTF-8 text, invalid sequences
    // replaced; absent when there is no such member.
    std::optional<QString> text(const QString &name);

private:
    struct Closer {
        void operator()(zip *archive) const;
    };

    qint64 indexOf(const QString &name) const;

    std::unique_ptr<zip, Closer> m_zip;
    qint64 m_unpackedLeft;
};

}  // namespace engine

#pragma once

#include "engine/xlsx_reader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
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

    // The bytes of the member with this name (else of one whose name differs
    // only in case or separators); absent when there is no such member.
    std::optional<QByteArray> part(const QString &name);
    // The same bytes handed on in pieces as they are unpacked; false when there
    // is no such member.
    bool readPart(const QString &name, const std::function<void(QByteArrayView)> &piece);

private:
    struct Closer {
        void operator()(zip *archive) const;
    };

    qint64 indexOf(const QString &name) const;

    std::unique_ptr<zip, Closer> m_zip;
    qint64 m_unpackedLeft;
    QHash<QString, qint64> m_byKey;  // partKey of each name → its first member
};

}  // namespace engine

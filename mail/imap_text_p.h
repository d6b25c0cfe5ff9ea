#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mail {

// Folder names as IMAP writes them: modified UTF-7 (RFC 3501, 5.1.3).
QByteArray encodeFolderName(const QString &name);
QString decodeFolderName(const QByteArray &name);

// A string argument: quoted with escapes when it is short plain ASCII; none
// when it must go as a literal (8-bit bytes, quotes that a server may mangle, length).
std::optional<QByteArray> quotedString(const QByteArray &bytes);

// The search criterion's date, such as 05-Mar-2026, whatever the locale.
QByteArray imapDate(QDate day);
// An INTERNALDATE such as "17-Jul-1996 02:44:25 -0700"; invalid when it is not one.
QDateTime parseInternalDate(const QByteArray &text);
// A Date header, also in the obsolete forms of RFC 5322 that old programs
// still write: "[Mon,] 5 Dec 26 16:00[:00] +0200 (EET)". A year of two digits is
// 19xx from 50 and 20xx below, one of three is counted from 1900; zone names
// (UT, GMT, EST ... PDT) stand for their offsets and any other name, or none,
// for +0000. Invalid when it is no date.
QDateTime parseMailDate(QByteArrayView text);

// A number of at most 32 bits in plain decimal digits; anything else is none.
std::optional<quint32> parseDecimal(QByteArrayView text);
// A positive decimal UID, as written in our ids; anything else is none.
std::optional<quint32> parseUid(QByteArrayView text);
// The UIDs as ranges ("4:9,12"), split into sets of at most maxBytes each.
QList<QByteArray> uidSets(QList<quint32> uids, qsizetype maxBytes);

}  // namespace mail

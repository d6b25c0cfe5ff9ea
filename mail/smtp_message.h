#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace mail {

// An order mail: a text and the order workbook attached.
struct OrderMail {
    QString from;
    QString to;
    QString subject;  // may hold a sender's name: line breaks become spaces
    QString body;
    QString fileName;
    QByteArray workbook;
};

// Refuses (AppError) an address with a line break, "<" or ">", which could
// change the SMTP envelope or the headers.
void checkMailAddress(const QString &address);

// The message as RFC 5322 text with CRLF line ends: multipart/mixed, the body
// as UTF-8 in base64, the subject as RFC 2047 encoded words and the file name
// per RFC 2231 where they are not plain ASCII.
QByteArray buildOrderMail(const OrderMail &mail, const QDateTime &now);

}  // namespace mail

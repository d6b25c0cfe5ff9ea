#pragma once

#include "mail/mail_types.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

namespace mail {

// What AI reading found in a photographed or scanned order.
struct AiReading {
    QString customer;
    QStringList lines;
};

// Reads a file (bytes, file name) by AI; fails with a finished message.
using AiReadingHook = std::function<QCoro::Task<AiReading>(QByteArray bytes, QString name)>;

// The program-wide slot, empty while AI reading is off. Written on the UI thread
// only; each message's reader copies it when the reading begins.
AiReadingHook &aiReadingHook();

// The attachment reader of one message: every attachment, in message order,
// becomes lines or a note for the clerk.
class Attachments {
public:
    Attachments();

    // Never throws: a file that cannot be read becomes a note. Await each call
    // before the next so that lines and notes keep the attachments' order. A
    // name without an extension is read as the kind typeExtension names, when
    // given (".pdf" for a message that is one PDF).
    QCoro::Task<> add(QString name, QByteArray bytes, QString typeExtension = {});

    // The text of a message carried among the files (a forwarded one): its
    // lines and notes, in their place.
    void addText(const QStringList &lines, const Notes &notes);

    const QStringList &lines() const { return m_lines; }
    const Notes &notes() const { return m_notes; }

private:
    QCoro::Task<> readByAi(QString name, QByteArray bytes);
    QCoro::Task<> readDocument(QString name, QByteArray bytes, QString extension);

    AiReadingHook m_hook;
    QStringList m_lines;
    Notes m_notes;
    int m_added = 0;
};

// The extension of a file name, in lower case with its ".", or the empty text
// when its last path component has no "." after its first character.
QString fileExtension(const QString &name);

}  // namespace mail

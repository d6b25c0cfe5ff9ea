#pragma once

#include "base/user_text.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace mail {

// One entry of the inbox list; the id's prefix tells its source ("scan:", "2:", "m:").
struct MailHeader {
    QString id{};
    QString fromEmail{};
    QString fromName{};
    QString subject{};
    QDateTime date{};  // local time, cut to the minute
    bool hasAttachments = false;
};

// What the clerk is told of how a message was read (a file that did not read,
// a character set that did not hold), each shown in the display language.
using Notes = QList<base::UserText>;

// One message read as text: what the user sees and the lines the engine reads.
struct MailRead {
    QString fromEmail;
    QString fromName;
    QString subject;
    QString content;
    QStringList lines;
    Notes notes;
    QStringList history = {};  // the quoted history that `lines` leave out: shown beside them, never read
};

// The time of an entry as the inbox holds it: local time of the zone, cut to the minute.
QDateTime toMinute(const QDateTime &when, const QTimeZone &zone = QTimeZone::systemTimeZone());

}  // namespace mail

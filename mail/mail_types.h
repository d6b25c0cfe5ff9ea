#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace mail {

// One entry of the inbox list; the id's prefix tells its source ("scan:", "2:", "m:").
struct MailHeader {
    QString id;
    QString fromEmail;
    QString fromName;
    QString subject;
    QDateTime date;  // local time, cut to the minute
    bool hasAttachments = false;
};

// One message read as text: what the user sees and the lines the engine reads.
struct MailRead {
    QString fromEmail;
    QString fromName;
    QString subject;
    QString content;
    QStringList lines;
    QStringList notes;
    QStringList history = {};  // the quoted history that `lines` leave out: shown beside them, never read
};

// The time of an entry as the inbox holds it: local time of the zone, cut to the minute.
QDateTime toMinute(const QDateTime &when, const QTimeZone &zone = QTimeZone::systemTimeZone());

}  // namespace mail

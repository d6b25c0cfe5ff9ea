#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace services {

struct MailDraft {
    QString to;  // empty: no recipient
    QString subject;
    QString body;  // plain text
    QStringList attachments;
};

// Opening addresses with the system's handler and new mails in the mail program.
class UrlLauncher {
public:
    static constexpr const char *serviceName = "url_launcher";
    virtual ~UrlLauncher() = default;

    // False when the system could not open it.
    virtual bool openUrl(QUrl url) = 0;
    // False when no mail program could be opened with the draft.
    virtual QCoro::Task<bool> composeMail(MailDraft draft) = 0;
};

}  // namespace services

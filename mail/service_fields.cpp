#include "mail/service_fields_p.h"

#include "mail/text_lines.h"

#include <QTime>

namespace mail {

QString textField(const platform::Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return {};
    return platform::textForm(*found);
}

bool flagField(const platform::Json &object, const char *key)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

MailRead readMessage(QString fromEmail, QString fromName, QString subject, QString content,
                     const Attachments &attachments, QStringList notes)
{
    FinishedLines finished = finish(bodyLines(content) + attachments.lines(), notes + attachments.notes());
    return MailRead{std::move(fromEmail), std::move(fromName),       std::move(subject),
                    std::move(content),   std::move(finished.lines), std::move(finished.notes)};
}

}  // namespace mail

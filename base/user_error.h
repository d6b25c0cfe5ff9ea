#pragma once

#include "base/user_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

namespace base {

// A failure that a user may see: a Greek template with its values apart, so that
// a screen translates the template once and then fills it; the values are never
// translated. what() is the filled Greek message in UTF-8, for logs and tests.
class UserError : public std::exception {
public:
    explicit UserError(QString greekTemplate, QStringList values = {});

    const QString &templateText() const noexcept { return m_template; }
    const QStringList &values() const noexcept { return m_values; }
    // The filled Greek message.
    const QString &message() const noexcept { return m_message; }
    // The message as a text of its own, for a text that tells of the failure.
    UserText text() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_template;
    QStringList m_values;
    QString m_message;
    QByteArray m_utf8;
};

// What a user may be told of any failure: ours as it is (also when a QtConcurrent
// job wrapped it), anything else, a fault of ours, as a general message.
UserError userErrorOf(const std::exception &error);
UserError userErrorOf(std::exception_ptr error);

}  // namespace base

#pragma once

#include "base/user_text.h"
#include "mail/mail_types.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace mail {

// The account cannot do what was asked of it (sending, for most kinds).
class UnsupportedOperation : public platform::AppError {
public:
    using AppError::AppError;
};

// Every inbox the program reads. Operations run on the UI thread; failures are
// errors with finished Greek messages.
class MailSource {
public:
    virtual ~MailSource() = default;

    // The source's display name: in the shell, in error texts, in the problem report.
    virtual QString label() const = 0;
    // Failures of parts of the source during the last list.
    virtual QList<base::UserText> errors() const { return {}; }
    // The entries of the last `days` days.
    virtual QCoro::Task<QList<MailHeader>> list(int days) = 0;
    virtual QCoro::Task<MailRead> read(QString id) = 0;
    // Marks the entry as handled at its server.
    virtual QCoro::Task<> markOpened(QString id) { co_return; }
    // Sends the order workbook from this account to `to`.
    virtual QCoro::Task<> sendOrder(QString to, QString subject, QString body, QString fileName, QByteArray bytes)
    {
        throw UnsupportedOperation(QStringLiteral("Αυτός ο λογαριασμός δεν στέλνει απευθείας."));
        co_return;
    }
    // Releases connections. A closed source refuses work: its owner has moved
    // on to another, and a late call must not reach the old account.
    virtual QCoro::Task<> close()
    {
        markClosed();
        co_return;
    }

protected:
    void markClosed() { m_closed = true; }
    void refuseWhenClosed() const
    {
        if (m_closed)
            throw platform::AppError(QStringLiteral("Ο λογαριασμός email αποσυνδέθηκε."));
    }

private:
    bool m_closed = false;
};

}  // namespace mail

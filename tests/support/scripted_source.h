#pragma once

// A mail source for tests: each list takes the next scripted answer, after its
// delay, and everything asked of it is recorded in a script that the test owns,
// so the record outlives the source.
#include "mail/mail_source.h"

#include <QCoroTimer>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace testsupport {

struct SourceScript {
    struct Answer {
        QList<mail::MailHeader> headers{};
        std::optional<QString> failure{};  // fails with this message instead
        std::chrono::milliseconds delay{0};
        bool held = false;  // after its delay, waits until the test lets held answers go
    };

    QList<Answer> answers;         // the last one repeats
    bool heldGo = false;           // the held answers may go
    QList<base::UserText> errors;  // what the source says it could not read
    // What reading an id gives; an id not here reads as a message whose subject
    // and only line are the label and the id.
    QHash<QString, mail::MailRead> messages;
    std::chrono::milliseconds readDelay{0};
    std::chrono::milliseconds closeDelay{0};
    bool marksFail = false;
    bool sends = false;  // else it cannot send, as most account kinds
    struct Sent {
        QString to;
        QString subject;
        QString body;
        QString fileName;
        QByteArray bytes;
    };
    QList<Sent> sent;

    int lists = 0;
    int listing = 0;
    int mostListingAtOnce = 0;
    QStringList reads;
    QStringList marked;
    int closes = 0;
};

class ScriptedSource final : public mail::MailSource {
public:
    ScriptedSource(QString label, SourceScript &script) : m_label(std::move(label)), m_script(script) {}

    QString label() const override { return m_label; }
    QList<base::UserText> errors() const override { return m_script.errors; }
    QCoro::Task<QList<mail::MailHeader>> list(int) override
    {
        refuseWhenClosed();
        SourceScript &script = m_script;
        const SourceScript::Answer answer =
            script.answers.size() > 1 ? script.answers.takeFirst() : script.answers.value(0);
        ++script.lists;
        script.mostListingAtOnce = std::max(script.mostListingAtOnce, ++script.listing);
        co_await QCoro::sleepFor(answer.delay);
        while (answer.held && !script.heldGo)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        --script.listing;
        if (answer.failure)
            throw platform::AppError(*answer.failure);
        co_return answer.headers;
    }
    QCoro::Task<mail::MailRead> read(QString id) override
    {
        refuseWhenClosed();
        SourceScript &script = m_script;
        script.reads.append(id);
        const QString label = m_label;
        co_await QCoro::sleepFor(script.readDelay);
        if (const auto message = script.messages.constFind(id); message != script.messages.cend())
            co_return *message;
        mail::MailRead read;
        read.subject = label + QStringLiteral(" ") + id;
        read.lines = {read.subject};
        co_return read;
    }
    QCoro::Task<> markOpened(QString id) override
    {
        refuseWhenClosed();
        m_script.marked.append(id);
        if (m_script.marksFail)
            throw platform::AppError(QStringLiteral("Ο διακομιστής δεν απαντά."));
        co_return;
    }
    QCoro::Task<> sendOrder(QString to, QString subject, QString body, QString fileName, QByteArray bytes) override
    {
        refuseWhenClosed();
        if (!m_script.sends)
            return MailSource::sendOrder(to, subject, body, fileName, bytes);
        m_script.sent.append({to, subject, body, fileName, bytes});
        return done();
    }
    QCoro::Task<> close() override
    {
        markClosed();
        ++m_script.closes;
        co_await QCoro::sleepFor(m_script.closeDelay);
    }

private:
    static QCoro::Task<> done() { co_return; }

    QString m_label;
    SourceScript &m_script;
};

// A source as the state's source makers give it.
inline QCoro::Task<std::unique_ptr<mail::MailSource>> made(std::unique_ptr<mail::MailSource> source)
{
    co_return source;
}

// An inbox entry of the given id, minutes before a fixed moment.
inline mail::MailHeader entry(const QString &id, int minutesAgo = 0, const QString &subject = {},
                              const QString &fromEmail = {})
{
    mail::MailHeader header;
    header.id = id;
    header.subject = subject;
    header.fromEmail = fromEmail;
    header.date = QDateTime(QDate(2026, 3, 2), QTime(12, 0)).addSecs(-60 * minutesAgo);
    return header;
}

inline QStringList idsOf(const QList<mail::MailHeader> &headers)
{
    QStringList ids;
    for (const mail::MailHeader &header : headers)
        ids.append(header.id);
    return ids;
}

}  // namespace testsupport

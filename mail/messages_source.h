#pragma once

#include "mail/mail_source.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/json.h"

#include <QHash>

#include <chrono>

#include <memory>

namespace mail {

// The message relay that passes on Viber and WhatsApp messages; never the main
// source. Every entry it lists is kept until the source is dropped, so that it
// can be opened.
class MessagesSource : public MailSource {
public:
    // The relay's address (trailing "/" ignored) and its key.
    MessagesSource(QString baseUrl, QString key, const platform::Clock &clock = platform::systemClock(),
                   std::chrono::milliseconds requestLimit = std::chrono::seconds(30));
    ~MessagesSource() override;

    QString label() const override;
    // Messages the relay gave without a usable date, left out of the last list.
    QList<base::UserText> errors() const override { return m_errors; }
    QCoro::Task<QList<MailHeader>> list(int days) override;
    QCoro::Task<MailRead> read(QString id) override;

private:
    QCoro::Task<platform::HttpResponse> get(QString path, QList<std::pair<QString, QString>> query);

    QString m_baseUrl;
    QString m_key;
    const platform::Clock &m_clock;
    std::chrono::milliseconds m_requestLimit;
    std::unique_ptr<platform::HttpClient> m_http;
    QHash<QString, platform::Json> m_messages;
    QList<base::UserText> m_errors;
};

std::unique_ptr<MessagesSource> createMessages(QString baseUrl, QString key,
                                               const platform::Clock &clock = platform::systemClock());

}  // namespace mail

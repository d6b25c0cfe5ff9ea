#pragma once

#include "mail/mail_source.h"
#include "mail/microsoft_sign_in.h"
#include "platform/json.h"

#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace mail {

// What a Microsoft source reads besides its tokens; the defaults are those of
// an account that has not chosen a folder yet.
struct MicrosoftMailbox {
    QString account;
    QString folderId = QStringLiteral("inbox");
    QString folderName = QStringLiteral("Εισερχόμενα");
};

// A Microsoft 365 mailbox through Graph. The refresh token outlives the program
// through the callback (the state keeps it in the secret store); the access
// token lives only here and is renewed shortly before it expires.
class MicrosoftSource : public MailSource {
public:
    MicrosoftSource(QString clientId, std::optional<QString> refreshToken, std::function<void(QString)> onRefreshToken,
                    MicrosoftMailbox mailbox = {}, MicrosoftService service = {},
                    const platform::Clock &clock = platform::systemClock());
    ~MicrosoftSource() override;

    QString label() const override;
    QCoro::Task<QList<MailHeader>> list(int days) override;
    QCoro::Task<MailRead> read(QString id) override;
    QCoro::Task<> sendOrder(QString to, QString subject, QString body, QString fileName, QByteArray bytes) override;

    // Every mail folder as (id, label), sub-folders after their parent, labels as paths.
    QCoro::Task<QList<std::pair<QString, QString>>> folders();
    // The browser sign-in; keeps the tokens and returns the account's address.
    QCoro::Task<QString> signIn();

private:
    TokenService tokenService();
    void keep(const TokenAnswer &answer);
    QCoro::Task<QString> accessToken();
    // The answer to a GET on Graph; a status of 400 or more fails with the start of its body.
    QCoro::Task<platform::HttpResponse> get(QString path, QUrlQuery query, bool textBody = false);
    QCoro::Task<platform::HttpResponse> getUrl(QUrl url, bool textBody);
    // The answer as a JSON object, as jsonAnswer reads it.
    QCoro::Task<platform::Json> getJson(QString path, QUrlQuery query);
    QCoro::Task<> walkFolders(QString path, QString prefix, QList<std::pair<QString, QString>> *into);
    bool onGraphHost(const QUrl &link) const;

    QString m_clientId;
    std::optional<QString> m_refreshToken;
    std::function<void(QString)> m_onRefreshToken;
    MicrosoftMailbox m_mailbox;
    MicrosoftService m_service;
    const platform::Clock &m_clock;
    std::unique_ptr<platform::HttpClient> m_http;
    std::optional<QString> m_accessToken;
    std::optional<QDateTime> m_expiry;
};

std::unique_ptr<MicrosoftSource> createMicrosoft(QString clientId, std::optional<QString> refreshToken,
                                                 std::function<void(QString)> onRefreshToken,
                                                 MicrosoftMailbox mailbox = {});

}  // namespace mail

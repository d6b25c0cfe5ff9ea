#pragma once

// The hand-off calls of the maker service: claiming an order handed over from
// the sibling field-sales app, and reporting what became of it.
#include "app/account/account_session.h"
#include "app/system/maker_service.h"
#include "platform/http_client.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace app {

// A member of the handed-over contact as text; anything but a string reads as
// empty, so a number or an object never shows up as its JSON form.
QString contactText(const platform::Json &contact, const char *key);

class TradeloomClient {
public:
    TradeloomClient(AccountSession session, QString installationCode, MakerService service = builtInMakerService());

    // Exactly 64 lower-case hexadecimal digits.
    static bool validCode(const QString &text);

    // A claim when no state is given: the reply object, with a text
    // "handoff_id" and an object "customer". A state report: {"ok": true}.
    // A code that is not valid is refused before anything is sent.
    QCoro::Task<platform::Json> request(QString code, std::optional<QString> state = std::nullopt, int lines = 0);

    const AccountSession &session() const { return m_session; }

private:
    AccountSession m_session;
    QString m_installationCode;
    MakerService m_service;
    std::shared_ptr<platform::HttpClient> m_http;
};

}  // namespace app

#pragma once

#include "app/system/app_update.h"
#include "app/system/maker_service.h"
#include "mail/mail_source.h"
#include "platform/clock.h"
#include "platform/secret_store.h"

#include <QHash>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <memory>

namespace ai {
class CloudAi;
class LocalAi;
}  // namespace ai

namespace mail {
struct AiReading;
class ImapSource;
}  // namespace mail

namespace app {

// Reads a photo or PDF scan by AI: the bytes, whether they are a PDF.
using Transcriber = std::function<QCoro::Task<mail::AiReading>(QByteArray bytes, bool isPdf)>;
// Builds the main mail source of a value of the setting mailKind.
using SourceMaker = std::function<QCoro::Task<std::unique_ptr<mail::MailSource>>()>;
// Opens an IMAP account (host, port, user, password, folder).
using ImapOpener = std::function<std::unique_ptr<mail::ImapSource>(QString, quint16, QString, QString, QString,
                                                                   const platform::Clock &)>;

// Everything the state reaches outside itself, in one place: each member is
// the program's own service unless the session or a test gives another.
//
// The state reads a service when an operation needs it, so a test whose peers
// exist only after the state points it elsewhere by changing the member
// between operations (AppState::services()). Only the secret store is taken
// at construction, by the storage that owns it from then on.
struct StateServices {
    std::unique_ptr<platform::SecretStore> secretStore{};  // empty: the system's
    // The clock of every rule that depends on the time; it must outlive the state.
    const platform::Clock *clock = &platform::systemClock();
    Transcriber transcriber{};  // empty: the state's own reading, transcribe()
    // Kinds of mail source beside the built-in ones, or in their place.
    QHash<QString, SourceMaker> sourceMakers{};
    ImapOpener imapOpener{};  // empty: the program's own client, mail::createImap
    // The maker's account service, whose key also signs the company configurations.
    MakerService makerService = builtInMakerService();
    // The assets' folder "company" of a program made for one company; empty for none.
    QString companyAssets{};
    // Empty: made on first use and kept for the state's life.
    std::shared_ptr<ai::CloudAi> cloudAi{};
    std::shared_ptr<ai::LocalAi> localAi{};
    UpdateService updateService = builtInUpdateService();
};

}  // namespace app

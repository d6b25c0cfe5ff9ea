#pragma once

// The checks of the settings sections and the status lines they leave. Each
// check catches its own failure into its line, so a section only shows it.
#include "ui/settings/settings_draft.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace app {
class AppState;
}

namespace ui {

// "✔ " and the text, or "✖ " and the failure's message as shown.
QString passedLine(const QString &text);
QString failedLine(std::exception_ptr error);

// The fields of an IMAP account a connection test was made with.
struct ImapAccountFields {
    QString provider;
    QString host;
    QString port;
    QString user;
    QString password;

    static ImapAccountFields of(const app::Settings &settings, const ImapForm &form);
    bool operator==(const ImapAccountFields &) const = default;
};

struct ImapTestOutcome {
    ImapAccountFields tested;
    std::optional<FolderList> folders;  // only after a successful test
    QString status;

    // The result reaches the form only while it still holds what was tested;
    // a form edited meanwhile stays untested.
    void applyTo(app::Settings &settings, ImapForm &form) const;
};

// The test never uses the stored password: an empty field fails at once.
QCoro::Task<ImapTestOutcome> testImapAccount(app::AppState &state, ImapAccountFields fields);

struct MsSignInOutcome {
    std::optional<FolderList> folders;  // only after a successful sign-in
    QString status;

    // The folders, and the held folder they leave, reach the draft.
    void applyTo(SettingsDraft &draft) const;
};

QCoro::Task<MsSignInOutcome> signInMicrosoft(app::AppState &state);

// The relay check stores nothing; the status line.
QCoro::Task<QString> checkRelay(app::AppState &state, QString address, QString typedKey);

// An AI check asks about the choice shown when it started: a provider chosen
// while it runs never gets the key typed for the one before.
struct AiCheck {
    bool local = false;
    QString provider;  // the cloud provider; unused for a local check
    QString typedKey;  // trimmed; empty: the stored key

    static AiCheck of(const SettingsDraft &draft);
    bool sameChoice(const SettingsDraft &draft) const;
};

struct AiCheckOutcome {
    AiCheck check;
    bool passed = false;
    QString status;

    // A failure leaves the key field and the key state as they were; a change
    // of the choice since the start leaves the draft alone.
    void applyTo(SettingsDraft &draft) const;
};

// A successful check keeps the model found in the settings and a typed key in
// the secret store at once. A cloud check with AI kept local by the company is
// refused before any request.
QCoro::Task<AiCheckOutcome> checkAi(app::AppState &state, AiCheck check);

// Whether the choice has a usable key: a stored cloud key, or a local check
// that passed before.
QCoro::Task<bool> hasAiKey(app::AppState &state, AiCheck choice);

// The Pylon check stores nothing; the status line.
QCoro::Task<QString> checkPylon(app::AppState &state, app::TextMap pylonSettings, QString typedPassword);

// Stores the fields and a typed password at once, then downloads the items and
// customers into the ERP files; the status line.
QCoro::Task<QString> downloadPylon(app::AppState &state, app::TextMap pylonSettings, QString typedPassword);

}  // namespace ui

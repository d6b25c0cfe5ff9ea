#pragma once

// The desktop settings dialog's held edits (a copy of the settings, and what
// the form holds of its own: texts as typed, secrets, checks' results) and
// what its save makes of them: the new settings, the secret calls in their
// order and whether the mail sources are rebuilt. Plain values, so the whole
// save is decided without widgets.
#include "app/storage/settings.h"
#include "ui/settings/imap_form.h"
#include "ui/settings/pylon_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ui {

// Choosing another provider drops the key typed for the one before, so that it
// is never stored under this one.
void chooseAiProvider(QString &provider, QString &typedKey, const QString &chosen);

struct SettingsDraft {
    // The draft of the stored settings: a mail kind of "none" shows as Outlook,
    // and the export folder field shows the default folder when none is stored.
    SettingsDraft(const app::Settings &stored, const QString &defaultExportDir);

    app::Settings opened;    // as they were when the dialog opened, or after a restore
    app::Settings settings;  // the dialog's copy, which its fields edit
    ImapForm imap{firstImapAccount, settings};
    ImapForm imap2{secondImapAccount, settings};
    FolderList msFolders;  // filled by a Microsoft sign-in in this dialog
    QString msStatus;
    QString domainsText;  // as typed
    QString relayKeyText;
    QString relayStatus;
    // The cloud provider of the drop-down, which stays while the local AI is chosen.
    QString cloud;
    QString aiKeyText;
    bool hasAiKey = false;  // a usable key is stored, or the local check passed
    QString aiStatus;       // emptied by another choice, which it no longer speaks of
    QString pylonPasswordText;
    QString pylonStatus;

    bool localAi() const;
    // Another cloud provider: a key typed for the one before is dropped, so it
    // is never stored under this one.
    void chooseCloud(const QString &provider);
    void chooseLocal(bool local);
    // The stored "pylon" map the fields give.
    app::TextMap pylonSettings() const;
};

// "a.gr, @B.gr,, " → "a.gr", "b.gr": pieces trimmed, empty ones dropped,
// lower-cased, the first "@" removed, in the typed order.
QStringList sharedDomainsFrom(const QString &text);

struct SecretCall {
    enum class Kind { imapPassword, imap2Password, relayKey, aiKey, pylonPassword };
    Kind kind;
    QString value;     // empty: clear or delete
    QString provider;  // for aiKey

    bool operator==(const SecretCall &) const = default;
};

struct SavePlan {
    app::Settings settings;
    QList<SecretCall> secrets;  // in the order they are made
    bool reconnect = false;
};

// What the dialog changed goes onto the settings stored now. The mail sources
// are rebuilt when what they read changes: the mail kind, an account's
// address, folder, password, or the server of an account in use (the second
// one only while it is read), the Microsoft folder, the relay address or key.
SavePlan planSave(const SettingsDraft &draft, const app::Settings &stored, const QString &defaultExportDir);

// What an AI feature needs before it can be switched on (Greek): the local
// check, or the key check of a cloud provider.
QString aiCheckFirst(bool local);

// Why the save cannot switch on a ticked AI feature: it is off, or on for
// another provider, and no check has passed. None when every ticked one can be on.
std::optional<QString> aiFeatureRefusal(const SettingsDraft &draft, const app::Settings &stored);

}  // namespace ui

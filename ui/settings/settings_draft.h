#pragma once

// The desktop settings dialog's held edits and what its save makes of them:
// the new settings, the secret calls in their order and whether the mail
// sources are rebuilt. Plain values, so the whole save is decided without widgets.
#include "app/storage/settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ui {

using FolderList = QList<std::pair<QString, QString>>;  // (folder id, folder name)

// The form of one IMAP account.
struct ImapForm {
    QString provider;
    QString host;
    QString port;  // as typed
    QString email;
    QString password;    // empty: the stored one stays
    FolderList folders;  // filled by a connection test
    QString folder;
    QString status;

    // The provider's host (when the table gives one) and port go into the fields.
    void chooseProvider(const QString &name);
    // A connection test found these folders: the held folder stays when they
    // hold it, else the first, else "INBOX".
    void takeFolders(FolderList found);
    // Editing a field after a test makes the account untested again, so that
    // the folders and the success shown belong to what is in the fields.
    void edited();

    bool operator==(const ImapForm &) const = default;
};

// Choosing another provider drops the key typed for the one before, so that it
// is never stored under this one.
void chooseAiProvider(QString &provider, QString &typedKey, const QString &chosen);

// The Pylon fields of the stored settings: every key of the defaults with the
// value in effect, and the box and relay switches.
struct PylonFields {
    app::TextMap fields;
    bool boxes = false;
    bool bridge = false;
};
PylonFields pylonFieldsOf(const app::TextMap &stored);
// The stored "pylon" map the fields give: the texts trimmed, with the unit and the mode.
app::TextMap pylonSettingsOf(const app::TextMap &fields, bool boxes, bool bridge);

struct SettingsDraft {
    QString kind;
    QString outlookFolder;
    ImapForm imap;
    bool mail2 = false;
    ImapForm imap2;
    FolderList msFolders;  // filled by a Microsoft sign-in in this dialog
    QString msFolder;
    QString msStatus;
    QString domains;
    int days = 3;
    bool markRead = false;
    QString relayUrl;
    QString relayKeyText;
    QString relayStatus;
    bool localAi = false;
    QString cloud;
    QString aiKeyText;
    bool hasAiKey = false;  // a usable key is stored, or the local check passed
    QString aiStatus;       // emptied by another choice, which it no longer speaks of
    bool localThink = false;
    bool aiOcr = false;
    bool aiAssistant = false;
    bool aiLocalFirst = false;
    QString outDir;
    QString excelFormat;
    QStringList excelColumns;
    QString office;
    QString seller;
    bool autoSend = false;
    QString company;
    bool watermark = true;
    app::TextMap pylon;  // every key of the Pylon defaults
    bool pylonBoxes = false;
    bool pylonBridge = false;
    QString pylonPasswordText;
    QString pylonStatus;

    // Another cloud provider: a key typed for the one before is dropped, so it
    // is never stored under this one.
    void chooseCloud(const QString &provider);
    void chooseLocal(bool local);
    // The stored "pylon" map these fields give.
    app::TextMap pylonSettings() const;

    bool operator==(const SettingsDraft &) const = default;
};

// The draft of the stored settings; the export folder field shows the default
// folder when none is stored.
SettingsDraft draftFrom(const app::Settings &settings, const QString &defaultExportDir);

// The mail sources are rebuilt when what they read changed: the mail kind, an
// account's address, folder, password, or the server of an account in use (the
// second one only while it is read), the Microsoft folder, the relay address or key.
bool needsReconnect(const SettingsDraft &draft, const app::Settings &stored);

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

SavePlan planSave(const SettingsDraft &draft, const app::Settings &stored, const QString &defaultExportDir);

// What an AI feature needs before it can be switched on (Greek): the local
// check, or the key check of a cloud provider.
QString aiCheckFirst(bool local);

// Why the save cannot switch on a ticked AI feature: it is off, or on for
// another provider, and no check has passed. None when every ticked one can be on.
std::optional<QString> aiFeatureRefusal(const SettingsDraft &draft, const app::Settings &stored);

}  // namespace ui

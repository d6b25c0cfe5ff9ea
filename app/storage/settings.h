#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace app {

using TextMap = QMap<QString, QString>;
using CountMap = QMap<QString, qint64>;

inline constexpr int defaultImapPort = 993;

// The user's settings, stored as the document "settings" with the field names as
// keys. Screens change a copy and hand it to the central state to save.
struct Settings {
    QString officeEmail;
    QString salesName;
    bool demo = true;                           // cleared by the first import of an items file
    QString mailKind = QStringLiteral("none");  // "none", "outlook", "imap" or "microsoft"
    QString imapProvider = QStringLiteral("Gmail");
    QString imapHost = QStringLiteral("imap.gmail.com");
    QString imapUser;
    QString imapFolder = QStringLiteral("INBOX");
    int imapPort = defaultImapPort;
    QString msAccount;
    QString msFolderId = QStringLiteral("inbox");
    QString msFolderName = QStringLiteral("Εισερχόμενα");
    QString outlookFolder;
    int days = 3;               // how far back the inbox and the scans reach
    QStringList sharedDomains;  // never learned as one customer's
    TextMap fileNames;          // ERP file name ("items", "boxes", "customers") to the imported file's name
    CountMap fileCounts;        // ERP file name to its record count; name + "_time" and "pylon_time" to ms since 1970
    QString msClientId;
    QString aiProvider = QStringLiteral("claude");  // "claude", "openai", "gemini" or "local"
    TextMap aiModels;                               // provider id ("local_vision" for local reading) to model
    bool aiOcr = false;
    bool aiAssistant = false;
    bool aiLocalOnly = false;
    bool aiLocalFirst = false;
    bool markRead = false;
    bool autoSend = false;
    QString relayUrl;
    QString outDir;                                   // empty: the default export folder
    QString excelFormat = QStringLiteral("general");  // "general", "softone", "entersoft", "epsilon" or "custom"
    QStringList excelColumns;
    TextMap filePaths;  // ERP file name to the path it was imported from
    bool emailPane = true;
    QString theme;                            // "dark", "light", or empty for the platform's choice
    QString language = QStringLiteral("el");  // "el" or "en"
    bool sidePinned = false;
    bool localThink = false;
    bool onlyOrders = false;
    TextMap pylon;
    QString companyName;
    bool logoWatermark = true;
    bool mail2 = false;  // a second IMAP account is read as well
    QString mail2Provider = QStringLiteral("Gmail");
    QString mail2Host = QStringLiteral("imap.gmail.com");
    QString mail2User;
    QString mail2Folder = QStringLiteral("INBOX");
    int mail2Port = defaultImapPort;

    // Never fails: a value of the wrong type, or a number that does not fit its
    // field (a port outside 1–65535, a day count below 1), reads as the default;
    // in fileCounts a fraction is cut towards zero and an entry that is not a
    // number or is too large is left out.
    static Settings fromJson(const nlohmann::ordered_json &json);

    // Every key in its stored order; whole numbers stay JSON integers.
    nlohmann::ordered_json toJson() const;

    // The key a switch is stored under, which also names it on the screens.
    static QString keyOf(bool Settings::*member);

    // These settings with what a screen edited on its copy laid over them:
    // each field that `edited` changed from `opened` is taken from it, the
    // others stay, so that what changed meanwhile elsewhere is not undone.
    Settings withEdits(const Settings &opened, const Settings &edited) const;

    bool operator==(const Settings &) const = default;
};

// A port typed on a settings screen; the default port when the text is not a
// whole number or not a port.
int portFromText(QStringView text);

}  // namespace app

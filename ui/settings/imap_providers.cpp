/*
 * Holds the table of IMAP providers and the lookups the settings screens make in it and in folder
 * lists. A provider is identified by its Greek or brand name, which is also the value kept in the
 * settings, so renaming an entry breaks the match with names already stored.
 */
#include "ui/settings/imap_providers.h"

namespace ui {

const QList<ImapProvider> &imapProviders()
{
    static const QList<ImapProvider> providers{
        {QStringLiteral("Gmail"), QStringLiteral("imap.gmail.com"), 993,
         QStringLiteral("Χρειάζεται «κωδικός εφαρμογής»: Λογαριασμός Google → Ασφάλεια → Επαλήθευση σε 2 βήματα → "
                        "Κωδικοί εφαρμογών.")},
        {QStringLiteral("Yahoo"), QStringLiteral("imap.mail.yahoo.com"), 993,
         QStringLiteral("Χρειάζεται «κωδικός εφαρμογής» από τις ρυθμίσεις ασφαλείας του Yahoo.")},
        {QStringLiteral("iCloud"), QStringLiteral("imap.mail.me.com"), 993,
         QStringLiteral("Χρειάζεται «κωδικός για εφαρμογή» από το account.apple.com.")},
        {QStringLiteral("Zoho"), QStringLiteral("imap.zoho.eu"), 993,
         QStringLiteral("Ενεργοποιήστε το IMAP στις ρυθμίσεις του Zoho Mail.")},
        {QStringLiteral("GMX"), QStringLiteral("imap.gmx.net"), 993,
         QStringLiteral("Ενεργοποιήστε το IMAP στις ρυθμίσεις του GMX.")},
        {QStringLiteral("Άλλος (εταιρικό email)"), QString(), 993,
         QStringLiteral("Τα στοιχεία IMAP τα δίνει ο πάροχος ή ο τεχνικός σας (συνήθως mail.<domain> και θύρα 993).")},
    };
    return providers;
}

const ImapProvider *imapProvider(const QString &name)
{
    // The pointer refers into the static list and stays valid after the call. An unknown name
    // gives nullptr, which callers have to check.
    for (const ImapProvider &provider : imapProviders())
        if (provider.name == name)
            return &provider;
    return nullptr;
}

bool typesOwnServer(const QString &providerName)
{
    // Matches by prefix, so the text in brackets after it may change, but the table entry must go
    // on starting with this word.
    return providerName.startsWith(QStringLiteral("Άλλος"));
}

QString msFolderAfterSignIn(const FolderList &folders, const QString &held)
{
    // Also keeps first() at the end from being called on an empty list.
    if (folders.isEmpty())
        return held;
    for (const auto &[id, name] : folders)
        if (id == held)
            return held;
    // Runs only when no id equals held. The name is compared here but the id is returned: a folder
    // named "INBOX" is lowered to "inbox" and matches.
    for (const auto &[id, name] : folders) {
        const QString lower = name.toLower();
        if (lower == QStringLiteral("inbox") || lower == QStringLiteral("εισερχόμενα"))
            return id;
    }
    return folders.first().first;
}

QString folderName(const FolderList &folders, const QString &id)
{
    for (const auto &[folderId, name] : folders)
        if (folderId == id)
            return name;
    return id;
}

}  // namespace ui

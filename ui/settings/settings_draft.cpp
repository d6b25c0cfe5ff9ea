/*
 * Turns the stored settings into the copy the dialog edits, and that copy back into a plan for the
 * save. The constructor fills in what the fields show, and storedSettings trims, parses and undoes
 * it where needed. planSave then lays the edits over the settings stored now, compares the result
 * with them to decide on a reconnect, and lists the secret calls. Nothing here writes to a store:
 * the plan is plain data for the caller to carry out. The refusal message and the save share one
 * rule for the AI switches, so they cannot disagree.
 */
#include "ui/settings/settings_draft.h"

#include "ai/providers.h"
#include "ui/settings/imap_providers.h"
#include "ui/settings/mail_kinds_p.h"

namespace ui {

namespace {

// Whether the two settings name the same server for the account.
bool sameServer(const app::Settings &one, const app::Settings &other, const ImapAccount &account)
{
    // The account holds pointers to members, so the same comparison serves the first and the
    // second account.
    return one.*account.provider == other.*account.provider && one.*account.host == other.*account.host
           && one.*account.port == other.*account.port;
}

// Whether the two settings read the same mailbox of the account's server.
bool sameMailbox(const app::Settings &one, const app::Settings &other, const ImapAccount &account)
{
    return one.*account.user == other.*account.user && one.*account.folder == other.*account.folder;
}

bool mail2On(const app::Settings &settings)
{
    // A ticked second account with an empty or blank address counts as off.
    return settings.mail2 && !settings.mail2User.trimmed().isEmpty();
}

// An AI feature is switched on only with a usable key, or when it was on
// already for the same provider.
bool aiFeature(bool wanted, bool storedOn, bool providerKept, bool ready)
{
    // Without a ready key, a feature stored as on stays on for the same provider and goes off for
    // another one.
    return wanted && (ready || (storedOn && providerKept));
}

// The dialog's copy as its fields show the stored settings.
app::Settings shownSettings(app::Settings settings, const QString &defaultExportDir)
{
    // The dialog offers no choice for "none", so without this no mail kind would be chosen.
    if (settings.mailKind == QStringLiteral("none"))
        settings.mailKind = QStringLiteral("outlook");
    if (settings.outDir.isEmpty())
        settings.outDir = defaultExportDir;
    settings.pylon = pylonShown(settings.pylon);
    return settings;
}

// The edited copy as it is stored: texts trimmed and parsed, and the switches
// that need more than a tick (the second account, the AI features) as they can be.
app::Settings storedSettings(const SettingsDraft &draft, const app::Settings &stored, const QString &defaultExportDir)
{
    app::Settings s = draft.settings;
    for (const ImapForm *form : {&draft.imap, &draft.imap2})
        form->storeInto(s, draft.settings);
    // Judged on s after both forms have written into it, so the address tested is the one in the
    // copy being built.
    s.mail2 = mail2On(s);
    s.sharedDomains = sharedDomainsFrom(draft.domainsText);
    s.relayUrl = s.relayUrl.trimmed();
    // Compared with the settings stored now, not with those the dialog opened with.
    const bool providerKept = s.aiProvider == stored.aiProvider;
    s.aiOcr = aiFeature(s.aiOcr, stored.aiOcr, providerKept, draft.hasAiKey);
    s.aiAssistant = aiFeature(s.aiAssistant, stored.aiAssistant, providerKept, draft.hasAiKey);
    const QString outDir = s.outDir.trimmed();
    // An untouched default stays stored as empty: with nothing stored and the field still showing
    // the default folder, the result is an empty string. A stored path that equals the default is
    // kept as a path.
    s.outDir = stored.outDir.isEmpty() && outDir == defaultExportDir ? QString() : outDir;
    for (QString *text : {&s.officeEmail, &s.salesName, &s.companyName})
        *text = text->trimmed();
    s.pylon = draft.pylonSettings();
    // Only a sign-in in this dialog lists folders to look the id up in; without one the name stays
    // as it was.
    if (!draft.msFolders.isEmpty())
        s.msFolderName = folderName(draft.msFolders, s.msFolderId);
    return s;
}

bool needsReconnect(const SettingsDraft &draft, const app::Settings &saved, const app::Settings &stored)
{
    // For the first account a new address, folder or typed password counts under every mail kind,
    // but a new server only while IMAP is chosen.
    const bool firstChanged = !sameMailbox(saved, stored, firstImapAccount) || !draft.imap.password.isEmpty()
                              || (saved.mailKind == imapKind && !sameServer(saved, stored, firstImapAccount));
    // Switching the second account on or off counts by itself. While it is off before and after,
    // its other fields and a typed password are ignored.
    const bool secondChanged = saved.mail2 != stored.mail2
                               || (saved.mail2
                                   && (!sameMailbox(saved, stored, secondImapAccount) || !draft.imap2.password.isEmpty()
                                       || !sameServer(saved, stored, secondImapAccount)));
    const bool relayChanged = saved.relayUrl != stored.relayUrl || !draft.relayKeyText.isEmpty();
    return saved.mailKind != stored.mailKind || saved.outlookFolder != stored.outlookFolder || firstChanged
           || secondChanged || saved.msFolderId != stored.msFolderId || relayChanged;
}

}  // namespace

void chooseAiProvider(QString &provider, QString &typedKey, const QString &chosen)
{
    // Choosing the same provider again keeps the typed key.
    if (chosen != provider)
        typedKey.clear();
    provider = chosen;
}

// Members are initialised in the order they are declared: settings must come before the two forms,
// which are built from it, and before cloud, because localAi() reads it. With the local AI stored
// there is no cloud provider to show, so the drop-down starts at "claude".
SettingsDraft::SettingsDraft(const app::Settings &stored, const QString &defaultExportDir)
    : opened(stored)
    , settings(shownSettings(stored, defaultExportDir))
    , domainsText(stored.sharedDomains.join(QStringLiteral(", ")))
    , cloud(localAi() ? QStringLiteral("claude") : stored.aiProvider)
{}

bool SettingsDraft::localAi() const
{
    return settings.aiProvider == ai::localProvider;
}

void SettingsDraft::chooseCloud(const QString &provider)
{
    // The comparison needs the old provider, so it stands before chooseAiProvider overwrites
    // cloud.
    if (provider != cloud)
        aiStatus.clear();
    chooseAiProvider(cloud, aiKeyText, provider);
    settings.aiProvider = cloud;
}

void SettingsDraft::chooseLocal(bool local)
{
    if (local != localAi())
        aiStatus.clear();
    // cloud and the typed key are left alone, so switching to local and back returns to the same
    // provider with the key still typed.
    settings.aiProvider = local ? ai::localProvider : cloud;
}

app::TextMap SettingsDraft::pylonSettings() const
{
    return pylonStored(settings.pylon);
}

QStringList sharedDomainsFrom(const QString &text)
{
    QStringList domains;
    for (const QString &piece : text.split(u',')) {
        QString domain = piece.trimmed().toLower();
        if (domain.isEmpty())
            continue;
        const qsizetype at = domain.indexOf(u'@');
        if (at >= 0)
            domain.remove(at, 1);
        domains.append(domain);
    }
    return domains;
}

SavePlan planSave(const SettingsDraft &draft, const app::Settings &stored, const QString &defaultExportDir)
{
    SavePlan plan;
    // opened is the base that tells an edit from an untouched field, so a setting changed
    // elsewhere meanwhile is not overwritten by the dialog's older copy.
    plan.settings = stored.withEdits(draft.opened, storedSettings(draft, stored, defaultExportDir));
    const app::Settings &s = plan.settings;
    plan.reconnect = needsReconnect(draft, s, stored);

    using Kind = SecretCall::Kind;
    QList<SecretCall> &secrets = plan.secrets;
    // An empty field means that the stored password stays, so no call is made; a call with an
    // empty value would clear it.
    if (!draft.imap.password.isEmpty())
        secrets.append({Kind::imapPassword, draft.imap.password, {}});
    // An account without an address is not read: its password goes, whatever was typed.
    if (!s.mail2)
        secrets.append({Kind::imap2Password, QString(), {}});
    else if (!draft.imap2.password.isEmpty())
        secrets.append({Kind::imap2Password, draft.imap2.password, {}});
    // Removing the address removes its key as well, even when a new key was typed.
    if (s.relayUrl.isEmpty())
        secrets.append({Kind::relayKey, QString(), {}});
    else if (!draft.relayKeyText.trimmed().isEmpty())
        secrets.append({Kind::relayKey, draft.relayKeyText.trimmed(), {}});
    // The key goes under the provider of the drop-down; with the local AI chosen a typed key is
    // not stored.
    if (!draft.localAi() && !draft.aiKeyText.trimmed().isEmpty())
        secrets.append({Kind::aiKey, draft.aiKeyText.trimmed(), draft.cloud});
    // Passwords are passed exactly as typed, since a space may belong to them, while the keys
    // above are trimmed.
    if (!draft.pylonPasswordText.isEmpty())
        secrets.append({Kind::pylonPassword, draft.pylonPasswordText, {}});
    return plan;
}

QString aiCheckFirst(bool local)
{
    return local ? QStringLiteral("Πατήστε πρώτα «Έλεγχος τοπικού AI».")
                 : QStringLiteral("Πατήστε πρώτα «Έλεγχος κλειδιού».");
}

std::optional<QString> aiFeatureRefusal(const SettingsDraft &draft, const app::Settings &stored)
{
    const app::Settings &held = draft.settings;
    const bool providerKept = held.aiProvider == stored.aiProvider;
    // aiFeature is also false for an unticked feature, so wanted is tested first. The first
    // refused feature settles the answer, because the text depends only on local or cloud.
    for (const auto &[wanted, storedOn] : {std::pair{held.aiOcr, stored.aiOcr}, {held.aiAssistant, stored.aiAssistant}})
        if (wanted && !aiFeature(wanted, storedOn, providerKept, draft.hasAiKey))
            return aiCheckFirst(draft.localAi());
    return std::nullopt;
}

}  // namespace ui

#include "ui/settings/settings_draft.h"

#include "ai/providers.h"
#include "app/pylon/pylon.h"
#include "ui/settings/imap_providers.h"

namespace ui {

namespace {

const QString inbox = QStringLiteral("INBOX");

ImapForm formOf(const QString &provider, const QString &host, int port, const QString &user, const QString &folder)
{
    ImapForm form;
    form.provider = provider;
    form.host = host;
    form.port = QString::number(port);
    form.email = user;
    form.folder = folder;
    return form;
}

// Whether the account's server in the form differs from the stored one.
bool serverChanged(const ImapForm &form, const QString &provider, const QString &host, int port)
{
    return form.provider != provider || form.host.trimmed() != host || app::portFromText(form.port) != port;
}

bool mail2On(const SettingsDraft &draft)
{
    return draft.mail2 && !draft.imap2.email.trimmed().isEmpty();
}

// An AI feature is switched on only with a usable key, or when it was on
// already for the same provider.
bool aiFeature(bool wanted, bool storedOn, bool providerKept, bool ready)
{
    return wanted && (ready || (storedOn && providerKept));
}

QString providerOf(const SettingsDraft &draft)
{
    return draft.localAi ? ai::localProvider : draft.cloud;
}

}  // namespace

void ImapForm::chooseProvider(const QString &name)
{
    provider = name;
    if (const ImapProvider *known = imapProvider(name)) {
        if (!known->host.isEmpty())
            host = known->host;
        port = QString::number(known->port);
    }
    edited();
}

void ImapForm::takeFolders(FolderList found)
{
    folders = std::move(found);
    for (const auto &[id, name] : folders)
        if (id == folder)
            return;
    folder = folders.isEmpty() ? inbox : folders.first().first;
}

void ImapForm::edited()
{
    status.clear();
}

void chooseAiProvider(QString &provider, QString &typedKey, const QString &chosen)
{
    if (chosen != provider)
        typedKey.clear();
    provider = chosen;
}

PylonFields pylonFieldsOf(const app::TextMap &stored)
{
    PylonFields result;
    const app::TextMap effective = app::effectivePylon(stored);
    for (auto it = app::pylonDefaults().cbegin(); it != app::pylonDefaults().cend(); ++it)
        result.fields.insert(it.key(), effective.value(it.key()));
    result.boxes = effective.value(QStringLiteral("pylon_qty")) == QStringLiteral("boxes");
    result.bridge = effective.value(QStringLiteral("pylon_mode")) == QStringLiteral("bridge");
    return result;
}

app::TextMap pylonSettingsOf(const app::TextMap &fields, bool boxes, bool bridge)
{
    app::TextMap result;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        result.insert(it.key(), it.value().trimmed());
    result.insert(QStringLiteral("pylon_qty"), boxes ? QStringLiteral("boxes") : QStringLiteral("pieces"));
    result.insert(QStringLiteral("pylon_mode"), bridge ? QStringLiteral("bridge") : QStringLiteral("api"));
    return result;
}

void SettingsDraft::chooseCloud(const QString &provider)
{
    if (provider != cloud)
        aiStatus.clear();
    chooseAiProvider(cloud, aiKeyText, provider);
}

void SettingsDraft::chooseLocal(bool local)
{
    if (local != localAi)
        aiStatus.clear();
    localAi = local;
}

app::TextMap SettingsDraft::pylonSettings() const
{
    return pylonSettingsOf(pylon, pylonBoxes, pylonBridge);
}

SettingsDraft draftFrom(const app::Settings &settings, const QString &defaultExportDir)
{
    SettingsDraft draft;
    draft.kind = settings.mailKind == QStringLiteral("none") ? QStringLiteral("outlook") : settings.mailKind;
    draft.outlookFolder = settings.outlookFolder;
    draft.imap =
        formOf(settings.imapProvider, settings.imapHost, settings.imapPort, settings.imapUser, settings.imapFolder);
    draft.mail2 = settings.mail2;
    draft.imap2 = formOf(settings.mail2Provider, settings.mail2Host, settings.mail2Port, settings.mail2User,
                         settings.mail2Folder);
    draft.msFolder = settings.msFolderId;
    draft.domains = settings.sharedDomains.join(QStringLiteral(", "));
    draft.days = settings.days;
    draft.markRead = settings.markRead;
    draft.relayUrl = settings.relayUrl;
    draft.localAi = settings.aiProvider == ai::localProvider;
    draft.cloud = draft.localAi ? QStringLiteral("claude") : settings.aiProvider;
    draft.localThink = settings.localThink;
    draft.aiOcr = settings.aiOcr;
    draft.aiAssistant = settings.aiAssistant;
    draft.aiLocalFirst = settings.aiLocalFirst;
    draft.outDir = settings.outDir.isEmpty() ? defaultExportDir : settings.outDir;
    draft.excelFormat = settings.excelFormat;
    draft.excelColumns = settings.excelColumns;
    draft.office = settings.officeEmail;
    draft.seller = settings.salesName;
    draft.autoSend = settings.autoSend;
    draft.company = settings.companyName;
    draft.watermark = settings.logoWatermark;
    PylonFields pylon = pylonFieldsOf(settings.pylon);
    draft.pylon = std::move(pylon.fields);
    draft.pylonBoxes = pylon.boxes;
    draft.pylonBridge = pylon.bridge;
    return draft;
}

bool needsReconnect(const SettingsDraft &draft, const app::Settings &stored)
{
    const ImapForm &first = draft.imap;
    const ImapForm &second = draft.imap2;
    const bool firstChanged = first.email.trimmed() != stored.imapUser || first.folder != stored.imapFolder
                              || !first.password.isEmpty()
                              || (draft.kind == QStringLiteral("imap")
                                  && serverChanged(first, stored.imapProvider, stored.imapHost, stored.imapPort));
    const bool secondChanged =
        mail2On(draft) != stored.mail2
        || (mail2On(draft)
            && (second.email.trimmed() != stored.mail2User || second.folder != stored.mail2Folder
                || !second.password.isEmpty()
                || serverChanged(second, stored.mail2Provider, stored.mail2Host, stored.mail2Port)));
    const bool relayChanged = draft.relayUrl.trimmed() != stored.relayUrl || !draft.relayKeyText.isEmpty();
    return draft.kind != stored.mailKind || draft.outlookFolder != stored.outlookFolder || firstChanged || secondChanged
           || draft.msFolder != stored.msFolderId || relayChanged;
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
    plan.reconnect = needsReconnect(draft, stored);
    app::Settings &s = plan.settings;
    s = stored;
    s.mailKind = draft.kind;
    s.outlookFolder = draft.outlookFolder;
    s.imapProvider = draft.imap.provider;
    s.imapHost = draft.imap.host.trimmed();
    s.imapPort = app::portFromText(draft.imap.port);
    s.imapUser = draft.imap.email.trimmed();
    s.imapFolder = draft.imap.folder;
    s.mail2 = mail2On(draft);
    s.mail2Provider = draft.imap2.provider;
    s.mail2Host = draft.imap2.host.trimmed();
    s.mail2Port = app::portFromText(draft.imap2.port);
    s.mail2User = draft.imap2.email.trimmed();
    s.mail2Folder = draft.imap2.folder;
    s.sharedDomains = sharedDomainsFrom(draft.domains);
    s.days = draft.days;
    s.markRead = draft.markRead;
    s.relayUrl = draft.relayUrl.trimmed();
    s.aiProvider = providerOf(draft);
    const bool providerKept = s.aiProvider == stored.aiProvider;
    s.aiOcr = aiFeature(draft.aiOcr, stored.aiOcr, providerKept, draft.hasAiKey);
    s.aiAssistant = aiFeature(draft.aiAssistant, stored.aiAssistant, providerKept, draft.hasAiKey);
    s.aiLocalFirst = draft.aiLocalFirst;
    s.localThink = draft.localThink;
    const QString outDir = draft.outDir.trimmed();
    s.outDir = stored.outDir.isEmpty() && outDir == defaultExportDir ? QString() : outDir;
    s.excelFormat = draft.excelFormat;
    s.excelColumns = draft.excelColumns;
    s.officeEmail = draft.office.trimmed();
    s.salesName = draft.seller.trimmed();
    s.companyName = draft.company.trimmed();
    s.autoSend = draft.autoSend;
    s.logoWatermark = draft.watermark;
    s.pylon = draft.pylonSettings();
    if (!draft.msFolders.isEmpty()) {
        s.msFolderId = draft.msFolder;
        s.msFolderName = folderName(draft.msFolders, draft.msFolder);
    }

    using Kind = SecretCall::Kind;
    QList<SecretCall> &secrets = plan.secrets;
    if (!draft.imap.password.isEmpty())
        secrets.append({Kind::imapPassword, draft.imap.password, {}});
    // An account without an address is not read: its password goes, whatever was typed.
    if (!s.mail2)
        secrets.append({Kind::imap2Password, QString(), {}});
    else if (!draft.imap2.password.isEmpty())
        secrets.append({Kind::imap2Password, draft.imap2.password, {}});
    if (s.relayUrl.isEmpty())
        secrets.append({Kind::relayKey, QString(), {}});
    else if (!draft.relayKeyText.trimmed().isEmpty())
        secrets.append({Kind::relayKey, draft.relayKeyText.trimmed(), {}});
    if (!draft.localAi && !draft.aiKeyText.trimmed().isEmpty())
        secrets.append({Kind::aiKey, draft.aiKeyText.trimmed(), draft.cloud});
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
    const bool providerKept = providerOf(draft) == stored.aiProvider;
    for (const auto &[wanted, storedOn] :
         {std::pair{draft.aiOcr, stored.aiOcr}, {draft.aiAssistant, stored.aiAssistant}})
        if (wanted && !aiFeature(wanted, storedOn, providerKept, draft.hasAiKey))
            return aiCheckFirst(draft.localAi);
    return std::nullopt;
}

}  // namespace ui

/*
 * Builds the texts of the settings tiles from the stored settings, and keeps typed field texts
 * apart from stored ones until they are saved. The tile functions change nothing: they test the
 * settings in a fixed order and return the first text that fits. BasicsForm pairs each text with
 * an edited mark. refill() loads stored values, edit() sets the mark, applied() writes the marked
 * fields onto a settings copy, and saved() clears the marks once that copy is stored.
 */
#include "ui/settings/settings_page_rules_p.h"

#include "ai/providers.h"
#include "app/pylon/pylon.h"
#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "app/system/program_info.h"
#include "ui/settings/settings_draft.h"

#include <algorithm>

namespace ui {

QString erpTileTitle(app::ErpFile file)
{
    const QString label = app::i18n::tr(app::erpLabel(file));
    // The star is added after translation, so the translation key stays the bare label.
    return file == app::ErpFile::items ? label + QStringLiteral(" *") : label;
}

QString erpTileSubtitle(const app::Settings &settings, app::ErpFile file)
{
    const QString key = app::erpName(file);
    const QString name = settings.fileNames.value(key);
    // One key serves both maps. A name without a recorded count shows 0, as in "name · 0".
    if (!name.isEmpty())
        return name + QStringLiteral(" · ") + QString::number(settings.fileCounts.value(key, 0));
    return file == app::ErpFile::items
               ? app::i18n::tr(QStringLiteral("Ένα Excel με όλα: Κωδικός, Όνομα/Περιγραφή, Τεμ/Κιβώτιο"))
               : app::i18n::tr(QStringLiteral("Προαιρετικό: Κωδικός, Επωνυμία, Email, ΑΦΜ"));
}

bool offersRemoval(const app::Settings &settings, app::ErpFile file)
{
    return file == app::ErpFile::customers && !settings.fileNames.value(app::erpName(file)).isEmpty();
}

QString notItemsSubtitle(qsizetype count)
{
    return app::i18n::trCount(count, QStringLiteral("{0} γραμμή email που σημαδέψατε «Δεν είναι είδος»"),
                              QStringLiteral("{0} γραμμές email που σημαδέψατε «Δεν είναι είδος»"));
}

QString mailTileTitle(const app::Settings &settings, const QString &sourceLabel)
{
    // Demo is tested first, so it wins even when mailKind is "none".
    if (settings.demo)
        return app::i18n::tr(QStringLiteral("Παρουσίαση: demo email"));
    if (settings.mailKind == QStringLiteral("none"))
        return app::i18n::tr(QStringLiteral("Δεν έχει οριστεί"));
    return sourceLabel;
}

QString mailTileSubtitle()
{
    // The name stays outside the translated text, which is why the key begins with a comma.
    return QStringLiteral("Outlook.com") + app::i18n::tr(QStringLiteral(", Microsoft 365, Gmail ή άλλο email"));
}

QString secondMailSubtitle(const app::Settings &settings)
{
    // Both tests are needed: a second mailbox that is switched on but has no user still shows the
    // example text.
    if (settings.mail2 && !settings.mail2User.isEmpty())
        return settings.mail2User + QStringLiteral(" · ") + settings.mail2Folder;
    return app::i18n::tr(QStringLiteral("Π.χ. και το Gmail μαζί με το email της εταιρείας"));
}

QString relayTileSubtitle(const app::Settings &settings)
{
    if (!settings.relayUrl.isEmpty())
        return app::i18n::tr(QStringLiteral("Συνδεδεμένο"));
    return app::i18n::tr(
        QStringLiteral("Από το Viber και το WhatsApp της εταιρείας, μαζί με τα email. Ή: στο Viber παρατεταμένα "
                       "στο μήνυμα → Κοινοποίηση → Brevanto."));
}

QString pylonTileSubtitle(const app::Settings &settings, bool ready, bool bridge)
{
    // Readiness comes before the mode, so a bridge that is not ready shows the introduction, not
    // the bridge text.
    if (!ready)
        return app::i18n::tr(
            QStringLiteral("Η παραγγελία μπαίνει κατευθείαν στο ERP, χωρίς Excel (Connectivity API)."));
    if (bridge)
        return app::i18n::tr(QStringLiteral("Σενάρια βάσης (μέσω Kolvex)"));
    return app::i18n::trf(QStringLiteral("Συνδεδεμένο: {0}"),
                          app::effectivePylon(settings.pylon).value(QStringLiteral("pylon_url")));
}

QString aiTileSubtitle(const app::Settings &settings)
{
    // Returning here means the list below has at least one entry. With both uses on, the result is
    // the provider, " · ", then "φωτογραφίες, βοηθός".
    if (!settings.aiOcr && !settings.aiAssistant)
        return app::i18n::tr(QStringLiteral("Ανάγνωση φωτογραφιών παραγγελιών και βοηθός, με κλειδί API"));
    QStringList uses;
    if (settings.aiOcr)
        uses.append(app::i18n::tr(QStringLiteral("φωτογραφίες")));
    if (settings.aiAssistant)
        uses.append(app::i18n::tr(QStringLiteral("βοηθός")));
    return ai::providerName(settings.aiProvider) + QStringLiteral(" · ") + uses.join(QStringLiteral(", "));
}

QString aboutSubtitle(const std::optional<QString> &accountEmail)
{
    QStringList lines;
    if (accountEmail)
        lines.append(app::i18n::trf(QStringLiteral("Λογαριασμός Kolvex: {0}"), *accountEmail));
    lines.append(app::supportEmail());
    return lines.join(u'\n');
}

BasicsForm::BasicsForm(const app::Settings &settings)
{
    // The marks start out false, so this first refill loads all four texts.
    refill(settings);
}

QString BasicsForm::storedText(const app::Settings &settings, Field field)
{
    switch (field) {
    case officeEmail:
        return settings.officeEmail;
    case salesName:
        return settings.salesName;
    case sharedDomains:
        return settings.sharedDomains.join(QStringLiteral(", "));
    case companyName:
        return settings.companyName;
    }
    return {};
}

void BasicsForm::edit(Field field, const QString &text)
{
    // The field's enum value is the array index. Typing the stored text again still counts as an
    // edit.
    m_texts[field] = text;
    m_edited[field] = true;
}

bool BasicsForm::edited() const
{
    return std::find(m_edited.begin(), m_edited.end(), true) != m_edited.end();
}

void BasicsForm::refill(const app::Settings &settings)
{
    for (Field field : fields)
        if (!m_edited[field])
            m_texts[field] = storedText(settings, field);
}

// Works on its own copy, so the caller's settings stay as they were. An edited field that was
// emptied is written as empty, which is how a value gets cleared.
std::optional<app::Settings> BasicsForm::applied(app::Settings settings) const
{
    if (!edited())
        return std::nullopt;
    if (m_edited[officeEmail])
        settings.officeEmail = m_texts[officeEmail].trimmed();
    if (m_edited[salesName])
        settings.salesName = m_texts[salesName].trimmed();
    if (m_edited[sharedDomains])
        settings.sharedDomains = sharedDomainsFrom(m_texts[sharedDomains]);
    if (m_edited[companyName])
        settings.companyName = m_texts[companyName].trimmed();
    return settings;
}

// Call this only after the save succeeded, with the form as it was when sent. If "Anna" was sent
// and the field now reads "Anna M", the mark stays and the next applied() writes the newer text.
// Where the texts match, only the mark goes: untrimmed text remains until the next refill().
void BasicsForm::saved(const BasicsForm &sent)
{
    for (Field field : fields)
        if (sent.m_edited[field] && m_texts[field] == sent.m_texts[field])
            m_edited[field] = false;
}

}  // namespace ui

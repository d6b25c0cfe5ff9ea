/*
 * Runs the checks behind the settings dialog: AI, mail, Microsoft sign-in, relay and Pylon. Each
 * check awaits the app state and turns an exception into a ✖ line, so its caller gets a result to
 * show instead of an error. The mail and AI outcomes carry the input they were run with, and their
 * applyTo drops the result if the form or draft has moved on since. Some checks also store what
 * they proved, such as a model, a key or the Pylon connection, without waiting for Save.
 */
#include "ui/settings/settings_checks_p.h"

#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "ai/providers.h"
#include "app/app_state.h"
#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "ui/settings/imap_providers.h"

using app::i18n::tr;
using app::i18n::trf;

namespace ui {

namespace {

// Expects a text already translated, possibly with values filled in; passedLine translates first.
QString passedLineOf(const QString &translated)
{
    return QStringLiteral("✔ ") + translated;
}

// Keeps the model found by a check; the record reaches storage at once, as any
// other save of the settings would take it there.
QCoro::Task<> rememberModel(app::AppState &state, QString provider, QString model)
{
    // Starts from a copy of the stored settings, not the draft, so the dialog's unsaved edits are
    // not saved along with the model.
    app::Settings settings = state.settings();
    // Replaces an earlier model of this provider and keeps those of the others.
    settings.aiModels.insert(provider, model);
    auto saving = state.saveSettings(std::move(settings));
    co_await std::move(saving);
}

QCoro::Task<QString> checkLocalAi(app::AppState &state)
{
    const std::shared_ptr<ai::LocalAi> local = state.localAi();
    auto asking = local->missing();
    const QStringList missing = co_await std::move(asking);
    if (!missing.isEmpty()) {
        // Pairs each missing model with its command: a and b give "a, b" and "ollama pull a,
        // ollama pull b".
        QStringList pulls;
        for (const QString &model : missing)
            pulls.append(QStringLiteral("ollama pull ") + model);
        throw platform::CloudAiError(QStringLiteral("Λείπουν μοντέλα: {0} ({1})"),
                                     {missing.join(QStringLiteral(", ")), pulls.join(QStringLiteral(", "))});
    }
    // This entry is also what hasAiKey looks for when the choice is local.
    auto remembering = rememberModel(state, ai::localProvider, ai::assistantModel);
    co_await std::move(remembering);
    auto choosing = state.localVisionModel();
    const QString vision = co_await std::move(choosing);
    co_return trf(QStringLiteral("Το τοπικό AI είναι έτοιμο: {0} για φωτογραφίες, {1} για τον βοηθό."), vision,
                  ai::assistantModel);
}

QCoro::Task<QString> checkCloudAi(app::AppState &state, QString provider, QString typedKey)
{
    // Tested first, so under this policy no key is read and no provider is contacted.
    if (state.settings().aiLocalOnly)
        throw platform::CloudAiError(
            QStringLiteral("Η εταιρεία επιτρέπει μόνο τοπικό AI (χωρίς internet): Ρυθμίσεις → AI → Τοπικό AI."));
    QString key = typedKey;
    // A typed key wins; an empty one means the stored key of this provider.
    if (key.isEmpty()) {
        auto reading = state.aiKey(provider);
        key = co_await std::move(reading);
    }
    const std::shared_ptr<ai::CloudAi> cloud = state.cloudAi();
    auto listing = cloud->listModels(provider, key);
    const QStringList models = co_await std::move(listing);
    // Also protects the calls to first() below, which need a list that is not empty.
    if (models.isEmpty())
        throw platform::CloudAiError(QStringLiteral("Το κλειδί δεν έχει πρόσβαση σε κατάλληλο μοντέλο."));
    auto remembering = rememberModel(state, provider, models.first());
    co_await std::move(remembering);
    // Reached only after the provider has listed a model for the key, so a rejected key does not
    // replace the stored one. A key that came from storage is not written again.
    if (!typedKey.isEmpty()) {
        auto storing = state.setAiKey(provider, typedKey);
        co_await std::move(storing);
    }
    co_return trf(QStringLiteral("Σωστό κλειδί. Μοντέλο: {0}."), models.first());
}

}  // namespace

QString passedLine(const QString &text)
{
    return passedLineOf(tr(text));
}

QString failedLine(std::exception_ptr error)
{
    return QStringLiteral("✖ ") + app::shownMessage(std::move(error));
}

ImapAccountFields ImapAccountFields::of(const app::Settings &settings, const ImapForm &form)
{
    // The account holds member pointers that say which settings belong to it, so the same code
    // serves any account; the port and password come from the form.
    const ImapAccount &account = form.account;
    return {settings.*account.provider, settings.*account.host, form.port, settings.*account.user, form.password};
}

void ImapTestOutcome::applyTo(app::Settings &settings, ImapForm &form) const
{
    // A change to any tested field, even the password, makes the result stale, and both the
    // folders and the status are dropped.
    if (ImapAccountFields::of(settings, form) != tested)
        return;
    // Set only when the test succeeded; a failure leaves the folders already in the form and
    // updates just the status.
    if (folders)
        form.takeFolders(settings, *folders);
    form.status = status;
}

QCoro::Task<ImapTestOutcome> testImapAccount(app::AppState &state, ImapAccountFields fields)
{
    // Keeps the fields exactly as typed. Trimming happens only for the call below, so " host "
    // still equals the form's text when the outcome is applied.
    ImapTestOutcome outcome{fields, std::nullopt, {}};
    try {
        // Thrown inside the try, so an empty password ends as a ✖ line like any other failure,
        // without a connection.
        if (fields.password.isEmpty())
            throw platform::AppError(QStringLiteral("Γράψτε τον κωδικό για τον έλεγχο."));
        auto testing = state.testImap(fields.host.trimmed(), app::portFromText(fields.port), fields.user.trimmed(),
                                      fields.password);
        FolderList found = co_await std::move(testing);
        outcome.status = passedLineOf(app::i18n::trCount(found.size(), QStringLiteral("Η σύνδεση πέτυχε: {0} φάκελος."),
                                                         QStringLiteral("Η σύνδεση πέτυχε: {0} φάκελοι.")));
        // Moved only after its size has gone into the status above.
        outcome.folders = std::move(found);
    } catch (...) {
        outcome.status = failedLine(std::current_exception());
    }
    co_return outcome;
}

void MsSignInOutcome::applyTo(SettingsDraft &draft) const
{
    // A failed sign-in leaves the draft's folders and chosen folder as they were. The status is
    // not applied here; the caller reads it from the outcome.
    if (folders) {
        draft.msFolders = *folders;
        draft.settings.msFolderId = msFolderAfterSignIn(*folders, draft.settings.msFolderId);
    }
}

QCoro::Task<MsSignInOutcome> signInMicrosoft(app::AppState &state)
{
    MsSignInOutcome outcome;
    try {
        auto signingIn = state.signInMicrosoft();
        FolderList found = co_await std::move(signingIn);
        // The account name is read after the sign-in has ended, from the stored settings.
        outcome.status = passedLineOf(trf(QStringLiteral("Συνδεδεμένος: {0}"), state.settings().msAccount));
        outcome.folders = std::move(found);
    } catch (...) {
        outcome.status = failedLine(std::current_exception());
    }
    co_return outcome;
}

QCoro::Task<QString> checkRelay(app::AppState &state, QString address, QString typedKey)
{
    try {
        auto testing = state.testRelay(address.trimmed(), typedKey.trimmed());
        co_await std::move(testing);
    } catch (...) {
        // A handler may not contain co_await, so whatever builds the failure line has to be
        // synchronous.
        co_return failedLine(std::current_exception());
    }
    co_return passedLine(QStringLiteral("Η υπηρεσία απαντά. Πατήστε «Αποθήκευση»."));
}

AiCheck AiCheck::of(const SettingsDraft &draft)
{
    return {draft.localAi(), draft.cloud, draft.aiKeyText.trimmed()};
}

bool AiCheck::sameChoice(const SettingsDraft &draft) const
{
    // With local AI the cloud provider is ignored: a local check still matches after draft.cloud
    // changes, while a cloud check needs the same provider.
    return draft.localAi() == local && (local || draft.cloud == provider);
}

void AiCheckOutcome::applyTo(SettingsDraft &draft) const
{
    if (!check.sameChoice(draft))
        return;
    draft.aiStatus = status;
    // A failed check shows its status but keeps the typed key, so it can be corrected.
    if (!passed)
        return;
    draft.hasAiKey = true;
    // checkCloudAi has stored the key by now, and an empty field stands for the stored one.
    if (!check.local)
        draft.aiKeyText.clear();
}

QCoro::Task<AiCheckOutcome> checkAi(app::AppState &state, AiCheck check)
{
    // Starts as not passed, so an exception at any step leaves it that way.
    AiCheckOutcome outcome{check, false, {}};
    try {
        QString ready;
        if (check.local) {
            auto checking = checkLocalAi(state);
            ready = co_await std::move(checking);
        } else {
            auto checking = checkCloudAi(state, check.provider, check.typedKey);
            ready = co_await std::move(checking);
        }
        outcome.status = passedLineOf(ready);
        outcome.passed = true;
    } catch (...) {
        outcome.status = failedLine(std::current_exception());
    }
    co_return outcome;
}

QCoro::Task<bool> hasAiKey(app::AppState &state, AiCheck choice)
{
    // Local AI has no key: the answer is whether a model was remembered by an earlier successful
    // check.
    if (choice.local)
        co_return state.settings().aiModels.contains(ai::localProvider);
    // There is no catch here, so a failed read reaches whoever awaits this task.
    auto reading = state.aiKey(choice.provider);
    const QString key = co_await std::move(reading);
    co_return !key.isEmpty();
}

// Tests the values passed in and saves none of them; downloadPylon is the one that stores.
QCoro::Task<QString> checkPylon(app::AppState &state, app::TextMap pylonSettings, QString typedPassword)
{
    try {
        auto testing = state.testPylon(std::move(pylonSettings), std::move(typedPassword));
        co_await std::move(testing);
    } catch (...) {
        co_return failedLine(std::current_exception());
    }
    co_return passedLine(QStringLiteral("Η σύνδεση με το Pylon πέτυχε."));
}

QCoro::Task<QString> downloadPylon(app::AppState &state, app::TextMap pylonSettings, QString typedPassword)
{
    try {
        // Only the Pylon part is taken from the dialog; the rest is what is stored now, so other
        // unsaved edits stay out.
        app::Settings settings = state.settings();
        settings.pylon = std::move(pylonSettings);
        // An empty password leaves the stored one in place.
        if (!typedPassword.isEmpty()) {
            auto storing = state.setPylonPassword(std::move(typedPassword));
            co_await std::move(storing);
        }
        auto saving = state.saveSettings(std::move(settings));
        co_await std::move(saving);
        // Takes no arguments, so the password and settings must be stored first. If the import
        // fails, both stay saved.
        auto importing = state.importFromPylon();
        const QString summary = co_await std::move(importing);
        co_return passedLineOf(summary);
    } catch (...) {
        co_return failedLine(std::current_exception());
    }
}

}  // namespace ui

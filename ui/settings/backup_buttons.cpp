/*
 * Runs two flows from a pair of buttons: making a password-protected copy of the data and putting
 * one back. create() and restore() hand makeCopy() and restoreCopy() to the shared m_operation,
 * whose notices reach refresh() and disable both buttons while either flow runs. A flow is a chain
 * of questions, and a cancelled one leaves the rest undone without an error. Failures thrown on
 * the way are shown by toastFailure(). Both flows get the password from askBackupPassword(), which
 * checks it only for a new copy.
 */
#include "ui/settings/backup_buttons.h"

#include "app/app_state.h"
#include "app/storage/files.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "host_api/services/file_dialogs.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "ui/common/flow_layout.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/plain_label.h"
#include "ui/common/secret_field.h"
#include "ui/common/snack_host.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/settings/backup_rules.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace ui {

namespace {

constexpr std::chrono::milliseconds backupSnackShown{6000};
constexpr int passwordDialogWidth = 420;

void toast(QWidget *context, const QString &text)
{
    showSnack(context, text, std::nullopt, backupSnackShown);
}

// The handler keeps the bare pointer, so it must not outlive the context. Here the context is the
// BackupButtons that owns the operation using it.
std::function<void(const base::UserError &)> toastFailure(QWidget *context)
{
    return [context](const base::UserError &error) { toast(context, app::shownMessage(error)); };
}

}  // namespace

BackupButtons::BackupButtons(app::AppState &state, services::FileDialogs &dialogs, app::DispatchServices dispatch,
                             QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_dialogs(dialogs)
    , m_dispatch(dispatch)
    , m_create(labelledButton(this, QStringLiteral("createBackup"), QStringLiteral("Δημιουργία αντιγράφου…"), true))
    , m_restore(labelledButton(this, QStringLiteral("restoreBackup"), QStringLiteral("Επαναφορά από αρχείο…")))
{
    setObjectName(QStringLiteral("backupButtons"));
    auto *layout = new FlowLayout(this, 8);
    layout->addWidget(m_create);
    layout->addWidget(m_restore);
    connect(m_create, &QPushButton::clicked, this, [this] { platform::runInBackground(create()); });
    connect(m_restore, &QPushButton::clicked, this, [this] { platform::runInBackground(restore()); });
    connect(&m_state, &app::AppState::changed, this, &BackupButtons::refresh);
    refresh();
}

// Sets texts and enabled state afresh from the current state, so it may run any number of times:
// at construction, on a state change and on the operation's notices.
void BackupButtons::refresh()
{
    for (QPushButton *button : {m_create, m_restore}) {
        relabel(button);
        button->setEnabled(!m_operation.busy());
    }
}

QCoro::Task<bool> BackupButtons::create()
{
    return m_operation.run([this] { return makeCopy(); }, toastFailure(this));
}

// Asks for the password, then on the desktop for a folder, and exports only when it has what it
// needs. A password typed but the folder dialog cancelled leaves folder without a value on the
// desktop, so nothing is exported.
QCoro::Task<> BackupButtons::makeCopy()
{
    // The code after each wait touches members, and the widget may go while a dialog or the export
    // is pending, so the waits pass through this guard.
    const platform::Guard guard(this);
    auto asking = askBackupPassword(this, true);
    const std::optional<QString> password = co_await guard(std::move(asking));
    std::optional<QString> folder;
    if (password && m_state.isDesktop()) {
        auto choosing = m_dialogs.chooseFolder(
            this, app::i18n::tr(QStringLiteral("Πού να αποθηκευτεί το αντίγραφο (π.χ. USB)")), {});
        const QString chosen = co_await guard(std::move(choosing));
        // An empty path means that no folder was chosen; it must not reach the export as a folder.
        if (!chosen.isEmpty())
            folder = chosen;
    }
    // Away from the desktop no folder is asked for, so the password alone is enough and the export
    // gets an empty folder along with the dispatch services.
    if (password && (folder || !m_state.isDesktop())) {
        auto exporting = m_state.exportBackup(*password, folder, m_dispatch);
        const QString path = co_await guard(std::move(exporting));
        // The path is told only when the user picked the folder it lies in.
        if (folder)
            toast(this, app::i18n::trf(QStringLiteral("Αποθηκεύτηκε: {0}"), path));
    }
}

QCoro::Task<bool> BackupButtons::restore()
{
    return m_operation.run([this] { return restoreCopy(); }, toastFailure(this));
}

// Confirms, then asks for the file, then its password, each only if the step before gave an
// answer. The current data stay untouched until restoreBackup(), so backing out of a dialog
// changes nothing.
QCoro::Task<> BackupButtons::restoreCopy()
{
    const platform::Guard guard(this);
    WindowDialog *confirm = questionDialog(
        this, QStringLiteral("restoreConfirm"), app::i18n::tr(QStringLiteral("Επαναφορά αντιγράφου")),
        app::i18n::tr(QStringLiteral("Τα σημερινά δεδομένα της εφαρμογής (ρυθμίσεις, «μάθηση», στατιστικά, "
                                     "αρχεία ERP) αντικαθίστανται από αυτά του αντιγράφου. Συνέχεια;")),
        QStringLiteral("Άκυρο"), QStringLiteral("Συνέχεια"));
    const Reply<int> confirming = confirm->open();
    const std::optional<int> answer = co_await guard(confirming);
    QString path;
    // An answer without a value never equals dialogYes, so a dialog closed unanswered counts as a
    // refusal.
    if (answer == dialogYes) {
        auto choosing = m_dialogs.openFiles(
            this, app::i18n::trf(QStringLiteral("Αντίγραφο ασφαλείας (.{0})"), QStringLiteral("bvdata")), {}, false);
        const QStringList chosen = co_await guard(std::move(choosing));
        // value(0) of an empty list is an empty string, so a cancelled choice needs no bounds
        // check and skips the password and the restore.
        path = chosen.value(0);
    }
    std::optional<QString> password;
    if (!path.isEmpty()) {
        auto asking = askBackupPassword(this, false);
        password = co_await guard(std::move(asking));
    }
    if (password) {
        // The file is read only once the password is there. A result without a value becomes an
        // error naming the path, which ends the flow before any data are replaced.
        auto reading = app::read(path);
        const std::optional<QByteArray> bytes = co_await guard(std::move(reading));
        if (!bytes)
            throw platform::AppError(QStringLiteral("Δεν βρέθηκε το αρχείο {0}"), {path});
        auto restoring = m_state.restoreBackup(*bytes, *password);
        const QString date = co_await guard(std::move(restoring));
        // Message and signal come after the wait for the restore, so listeners that reload on
        // restored() find the new data, and a failed restore emits nothing.
        toast(this, restoredMessage(date));
        emit restored();
    }
}

// Builds the dialog and waits for its answer. When restoring, neither length nor agreement is
// checked: an empty field gives an empty string, which differs from the missing value of a cancel,
// so the caller goes on with it.
QCoro::Task<std::optional<QString>> askBackupPassword(QWidget *context, bool creating)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("backupPassword"));
    dialog->setCardWidth(passwordDialogWidth);
    dialog->setTitle(app::i18n::tr(creating ? QStringLiteral("Κωδικός για το αντίγραφο")
                                            : QStringLiteral("Κωδικός του αντιγράφου")));
    auto *content = new QWidget(dialog->card());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (creating) {
        auto *warning = plainLabel(content, QStringLiteral("backupWarning"));
        warning->setWordWrap(true);
        warning->setText(app::i18n::tr(
            QStringLiteral("Χωρίς αυτόν τον κωδικό το αντίγραφο ΔΕΝ ανοίγει. Γράψτε τον κάπου ασφαλές.")));
        layout->addWidget(warning);
    }
    QLineEdit *first = secretField(content, QStringLiteral("backupPasswordField"));
    first->setPlaceholderText(app::i18n::tr(QStringLiteral("Κωδικός")));
    auto *error = plainLabel(content, QStringLiteral("backupPasswordError"));
    error->setProperty("tone", QStringLiteral("error"));
    error->hide();
    layout->addWidget(first);
    layout->addWidget(error);
    // Stays null for a restore; the click handler below reads that as the sign to skip the checks.
    QLineEdit *again = nullptr;
    if (creating) {
        again = secretField(content, QStringLiteral("backupPasswordAgain"));
        again->setPlaceholderText(app::i18n::tr(QStringLiteral("Ξανά ο κωδικός")));
        layout->addWidget(again);
    }
    dialog->setContent(content);
    dialog->setInitialFocus(first);
    dialog->addButton(QStringLiteral("Άκυρο"), dialogNo);
    QPushButton *ok = dialog->addButton(QStringLiteral("OK"), dialogYes, true);
    // The texts are kept as the dialog is answered, since it goes right after.
    auto typed = std::make_shared<QString>();
    // Removes the click connections whose receiver is the dialog, so that a press cannot answer it
    // before the texts are checked. It must come before the connect below, which also has the
    // dialog as its context and would be removed too.
    QObject::disconnect(ok, &QPushButton::clicked, dialog, nullptr);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, first, again, error, typed] {
        if (again) {
            // A refusal leaves the dialog open with both fields as typed: "abc12" has five
            // characters, under the minimum of six, so the reason appears and no answer is given.
            if (const std::optional<QString> refusal = newBackupPasswordError(first->text(), again->text())) {
                error->setText(*refusal);
                error->show();
                return;
            }
        }
        *typed = first->text();
        dialog->answer(dialogYes);
    });
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await reply;
    // Covers the cancel button and a dialog that ended with no answer at all.
    if (answer != dialogYes)
        co_return std::nullopt;
    co_return *typed;
}

}  // namespace ui

/*
 * Checks for a newer version and offers it in a dialog that can also install it. Pressing the
 * install button runs the installation in the background, and its progress and errors go into a
 * small state object. After each change of that object refresh() copies it to the buttons, the bar
 * and the error line. A failure leaves the dialog open for another try, while success answers it
 * and so ends the wait in showUpdateDialog().
 */
#include "ui/settings/update_dialog.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "app/system/program_info.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/plain_label.h"
#include "ui/common/screen_operation.h"
#include "ui/common/snack_host.h"
#include "ui/common/window_dialog.h"
#include "ui/settings/update_dialog_state.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString dialogName = QStringLiteral("updateDialog");
// The bar counts in whole steps: a fraction of 0.25 stands at 250 of 1000.
constexpr int progressSteps = 1000;

// The content of the dialog. It keeps only a reference to the state, which must therefore outlive
// it, but owns its copy of the update.
class UpdateOffer final : public QWidget {
public:
    UpdateOffer(WindowDialog *dialog, app::AppState &state, app::AppUpdate update)
        : QWidget(dialog->card())
        , m_dialog(dialog)
        , m_appState(state)
        , m_update(std::move(update))
        , m_progress(new QProgressBar(this))
        , m_error(plainLabel(this, QStringLiteral("updateError")))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *running = plainLabel(this, QStringLiteral("updateRunning"));
        running->setText(app::i18n::trf(QStringLiteral("Έχετε την {0}."), app::programVersion()));
        layout->addWidget(running);
        if (!m_update.notes.isEmpty()) {
            auto *notes = plainLabel(this, QStringLiteral("updateNotes"));
            notes->setWordWrap(true);
            notes->setText(m_update.notes);
            layout->addWidget(notes);
        }
        m_progress->setObjectName(QStringLiteral("updateProgress"));
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(6);
        m_error->setWordWrap(true);
        m_error->setProperty("tone", QStringLiteral("error"));
        layout->addWidget(m_progress);
        layout->addWidget(m_error);
        m_later = dialog->addButton(QStringLiteral("Αργότερα"), 0);
        // The same answer, 1, is given by install() once the installation has succeeded.
        m_install = dialog->addButton(QStringLiteral("Ενημέρωση"), 1, true);
        // Pressing it starts the installation; the dialog closes only when that ends well.
        disconnect(m_install, &QPushButton::clicked, dialog, nullptr);
        connect(m_install, &QPushButton::clicked, this, [this] { platform::runInBackground(install()); });
        show();
        // Sets the idle look: both buttons enabled, the bar and the error line hidden.
        refresh();
    }

private:
    void refresh()
    {
        m_later->setEnabled(m_state.canClose());
        m_install->setEnabled(m_state.canInstall());
        m_progress->setVisible(m_state.installing());
        // A range from 0 to 0 turns the bar into an endless one, used until a first fraction
        // arrives.
        m_progress->setRange(0, m_state.progress() ? progressSteps : 0);
        // The cast cuts off the rest: 0.4375 gives 437.
        m_progress->setValue(int(m_state.progress().value_or(0) * progressSteps));
        m_error->setText(m_state.error());
        m_error->setVisible(!m_state.error().isEmpty());
    }

    QCoro::Task<> install()
    {
        const platform::Guard guard(this);
        // The progress callback is handed to the state and could be called after this widget is
        // gone. The QPointer turns null then, which a plain this would not.
        const QPointer<UpdateOffer> self(this);
        app::AppState *state = &m_appState;
        auto installing = m_installation.run(
            [this, self, state] {
                // Comes before the installation is started, so both buttons are already disabled
                // and the error of an earlier try is gone while it runs.
                m_state.begin();
                refresh();
                return state->installUpdate(m_update, [self](double fraction) {
                    if (!self)
                        return;
                    self->m_state.progressed(fraction);
                    self->refresh();
                });
            },
            [this](const base::UserError &error) {
                // Ends the installing state as well, so the refresh enables both buttons again
                // beside the message.
                m_state.failed(app::shownMessage(error));
                refresh();
            });
        const bool installed = co_await guard(std::move(installing));
        if (installed)
            m_dialog->answer(1);
    }

    WindowDialog *m_dialog;
    app::AppState &m_appState;
    app::AppUpdate m_update;
    UpdateDialogState m_state;
    QProgressBar *m_progress;
    QLabel *m_error;
    QPushButton *m_later = nullptr;
    QPushButton *m_install = nullptr;
    // Declared last and so destroyed first, while the update and the state that its callbacks use
    // still exist.
    ScreenOperation m_installation{this};
};

}  // namespace

QCoro::Task<> showUpdateDialog(QWidget *context, app::AppState &state, app::AppUpdate update)
{
    // The object name marks an open offer. If the window already has such a dialog as a direct
    // child, the call returns at once and does not wait for that one.
    if (context->window()->findChild<WindowDialog *>(dialogName, Qt::FindDirectChildrenOnly))
        co_return;
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(dialogName);
    dialog->setDismissible(false);
    // Reads the version before the next line moves the update into the content.
    dialog->setTitle(app::i18n::trf(QStringLiteral("Νέα έκδοση {0}"), update.version));
    dialog->setContent(new UpdateOffer(dialog, state, std::move(update)));
    const Reply<int> reply = dialog->open();
    co_await reply;
}

QCoro::Task<> checkAndShowUpdate(QWidget *context, app::AppState &state)
{
    // The dialog refuses a second copy of itself, so checks need not wait for each other.
    app::AppState *checked = &state;
    auto checking = runOnScreen(
        context, [checked] { return checked->checkForUpdate(true); }, snackFailure(context));
    // The outer optional is empty when the check itself failed, which the failure handler deals
    // with. The inner one is empty when the check went through but found nothing newer.
    const std::optional<std::optional<app::AppUpdate>> found = co_await std::move(checking);
    if (!found)
        co_return;
    if (!*found) {
        showSnack(context, app::i18n::trf(QStringLiteral("Έχετε την τελευταία έκδοση ({0})."), app::programVersion()));
        co_return;
    }
    auto showing = showUpdateDialog(context, state, **found);
    co_await std::move(showing);
}

}  // namespace ui

/*
 * Carries out the clerk's commands for bringing in a new order and for deleting a stored scan. The
 * intake commands hand a step to intake, which runs it through the shared m_operation, reports a
 * failure in a dialog and selects the entry whose id comes back. Deletion uses the same operation
 * but has its own question and messages. The work itself is done by the functions in Inbox and
 * Window, which are copied before a wait so that the code after it need not read them from this
 * object.
 */
#include "ui/desktop/new_order_commands.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "base/user_error.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/screen_operation.h"

#include <QFile>

namespace ui {

namespace {

const QString scanTitle = QStringLiteral("Σάρωση");
const QString deleteTitle = QStringLiteral("Διαγραφή σάρωσης");

// Shows a dialog without waiting for it to close.
void tell(const std::function<QCoro::Task<>(QString, QString)> &info, const QString &title, const QString &text)
{
    platform::runInBackground(info(title, text));
}

}  // namespace

NewOrderCommands::NewOrderCommands(Inbox inbox, Window window, QObject *parent)
    : QObject(parent)
    , m_inbox(std::move(inbox))
    , m_window(std::move(window))
{}

QString NewOrderCommands::fileFilter()
{
    // Only the description is translated. The patterns stand in both cases for file dialogs that
    // tell upper from lower case.
    return app::i18n::tr(QStringLiteral("Φωτογραφία ή PDF"))
           + QStringLiteral(
               " (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.tif *.tiff *.pdf *.JPG *.JPEG *.PNG *.WEBP *.GIF "
               "*.BMP *.TIF *.TIFF *.PDF)");
}

// Not a plain query: when reading is off it also opens a hint, without waiting for it to close.
// Call it only in answer to a command.
bool NewOrderCommands::aiReady()
{
    if (m_inbox.aiReading())
        return true;
    tell(m_window.info, QStringLiteral("AI"),
         app::i18n::tr(QStringLiteral("Η ανάγνωση φωτογραφιών και σαρώσεων γίνεται με AI.\n\nΕνεργοποιήστε την στις ⚙ "
                                      "Ρυθμίσεις → AI («Ανάγνωση χειρόγραφων»).")));
    return false;
}

// The parameters are taken by value because the coroutine outlives the call that starts it. After
// the wait it uses only its own copies, not members.
QCoro::Task<> NewOrderCommands::intake(QString failureTitle, std::function<QCoro::Task<std::optional<QString>>()> step)
{
    const Window window = m_window;
    auto stepping = m_operation.run(std::move(step), [window, failureTitle](const base::UserError &error) {
        tell(window.info, failureTitle, app::shownMessage(error));
    });
    const std::optional<std::optional<QString>> id = co_await std::move(stepping);
    // Nothing came back when the clerk cancelled.
    if (id && *id)
        window.selectId(*id);
}

QCoro::Task<> NewOrderCommands::handOff()
{
    return intake(QStringLiteral("Tradeloom"), m_window.handOff);
}

QCoro::Task<> NewOrderCommands::repeat()
{
    // The picker says itself when there is nothing to repeat.
    return intake(QStringLiteral("Ξανά την προηγούμενη"), m_window.pickRepeat);
}

QCoro::Task<> NewOrderCommands::scanner()
{
    // Busy is tested first, so no AI hint appears while another operation runs. The command then
    // returns a task that is already finished, made by a lambda without captures, since the lambda
    // object is gone before a caller could await the task.
    if (m_operation.busy() || !aiReady())
        return []() -> QCoro::Task<> { co_return; }();
    return intake(scanTitle, m_inbox.scanFromScanner);
}

QCoro::Task<> NewOrderCommands::scanFile()
{
    return intake(scanTitle, [this] { return storeFile(); });
}

// Its exceptions are not caught here: they pass through the operation to the dialog of intake. An
// empty result means that the clerk picked nothing or that AI reading is off.
QCoro::Task<std::optional<QString>> NewOrderCommands::storeFile()
{
    const platform::Guard guard(this);
    const Inbox inbox = m_inbox;
    QCoro::Task<std::optional<QString>> picking = m_window.pickFile();
    const std::optional<QString> path = co_await guard(std::move(picking));
    if (!path)
        co_return std::nullopt;
    // Lower case first, so "Scan.PDF" counts as a PDF as well.
    const bool pdf = path->toLower().endsWith(QStringLiteral(".pdf"));
    // Asked only after the pick, so a cancelled file dialog brings no hint.
    if (!aiReady())
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::UserError(QStringLiteral("Δεν διαβάζεται το αρχείο {0}."), {file.fileName()});
    QByteArray bytes = file.readAll();
    // Pictures are shrunk before they are stored; a PDF goes in byte for byte.
    if (!pdf) {
        QCoro::Task<QByteArray> shrinking = inbox.shrink(std::move(bytes));
        bytes = co_await guard(std::move(shrinking));
    }
    QCoro::Task<QString> storing = inbox.addScan(std::move(bytes), pdf);
    QString id = co_await guard(std::move(storing));
    co_return id;
}

QCoro::Task<> NewOrderCommands::paste()
{
    const QString text = m_window.clipboardText();
    // Blank text counts as empty, but trimming serves this test only: the text is stored just as
    // it was copied.
    if (text.trimmed().isEmpty()) {
        tell(
            m_window.info, QStringLiteral("Επικόλληση παραγγελίας"),
            app::i18n::tr(QStringLiteral("Το πρόχειρο είναι άδειο.\n\nΣτο Viber (ή WhatsApp κ.λπ.) επιλέξτε το μήνυμα, "
                                         "πατήστε Ctrl+C και ξαναδοκιμάστε.")));
        return []() -> QCoro::Task<> { co_return; }();
    }
    // A failed store is shown too: the clerk would else think the order is in.
    const Inbox inbox = m_inbox;
    // This lambda is itself a coroutine and reads inbox and text from the lambda object, which
    // therefore has to live until the store has ended.
    return intake(QStringLiteral("Επικόλληση παραγγελίας"), [inbox, text]() -> QCoro::Task<std::optional<QString>> {
        QCoro::Task<QString> storing = inbox.addText(text);
        QString id = co_await std::move(storing);
        co_return id;
    });
}

// Without an entry the command applies to the selected one. Errors from the deletion end in this
// dialog, not in the one of intake.
QCoro::Task<> NewOrderCommands::deleteScan(std::optional<mail::MailHeader> entry)
{
    const Window window = m_window;
    auto deleting = m_operation.run(
        [this, entry] { return deleteChosenScan(entry); },
        [window](const base::UserError &error) {
            tell(window.info, deleteTitle,
                 app::i18n::trf(QStringLiteral("Δεν σβήστηκε η σάρωση: {0}"), app::shownMessage(error)));
        });
    co_await std::move(deleting);
}

QCoro::Task<> NewOrderCommands::deleteChosenScan(std::optional<mail::MailHeader> entry)
{
    if (!entry)
        entry = m_window.selected();
    const Window window = m_window;
    // Ordinary mail is refused here, before the question is asked.
    if (!entry || !app::AppState::isScan(entry->id)) {
        tell(window.info, deleteTitle,
             app::i18n::tr(QStringLiteral("Διαλέξτε πρώτα μια σάρωση ή ένα μήνυμα (📷 / 💬) από τη λίστα.")));
        co_return;
    }
    const platform::Guard guard(this);
    const Inbox inbox = m_inbox;
    QCoro::Task<bool> asking = window.confirmDelete(
        deleteTitle, app::i18n::trf(QStringLiteral("Να σβηστεί «{0}»;\n\nΟι διορθώσεις που έχει μάθει η εφαρμογή δεν "
                                                   "χάνονται."),
                                    entry->subject));
    const bool yes = co_await guard(std::move(asking));
    if (!yes)
        co_return;
    // The order pane closes before its scan goes.
    const std::optional<mail::MailHeader> selected = window.selected();
    // The selection is read after the question, as it may have changed meanwhile. If the clerk has
    // moved to another order, that one stays open.
    if (selected && selected->id == entry->id)
        window.clearSelection();
    QCoro::Task<> deleting = inbox.deleteScan(entry->id);
    co_await guard(std::move(deleting));
    // Reached only when the deletion did not throw. The subject comes from the local copy of the
    // entry, which outlasts the deleted scan.
    window.setStatus(app::i18n::trf(QStringLiteral("Σβήστηκε η σάρωση «{0}»."), entry->subject));
}

}  // namespace ui

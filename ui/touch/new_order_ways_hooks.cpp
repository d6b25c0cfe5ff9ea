// The new-order ways over the state and this device's pickers.
#include "app/app_state.h"
#include "app/orders/images.h"
#include "app/storage/translation.h"
#include "base/user_error.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/file_choice.h"
#include "ui/common/page_stack.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/common/window_dialog.h"
#include "ui/order/customer_picker.h"
#include "ui/touch/new_order_sheet.h"
#include "ui/touch/touch_home_parts_p.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {

// Answer code of the settings button. It has to differ from dialogNo, because after the wait the
// buttons are told apart by this number alone.
constexpr int settingsAnswer = 1;

// A finished task that holds nothing. It gives both branches of the conditionals in the hooks
// below one type, and makes an unavailable way look like one where nothing was chosen.
QCoro::Task<std::optional<QString>> none()
{
    co_return std::nullopt;
}

// The context comes as a QPointer because the coroutine's frame lives on after the call that
// starts it, and the widget may go meanwhile. The state is held by reference and must outlive the
// open dialog.
QCoro::Task<> askForSettings(QPointer<QWidget> context, app::AppState &state)
{
    if (!context)
        co_return;
    const platform::Guard guard(context);
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("aiReadingDialog"));
    dialog->setTitle(app::i18n::tr(QStringLiteral("Ανάγνωση φωτογραφιών")));
    dialog->setText(
        app::i18n::tr(QStringLiteral("Οι φωτογραφίες και τα σαρωμένα PDF διαβάζονται με AI στο internet (Claude, "
                                     "Gemini ή ChatGPT), με κλειδί API της εταιρείας."))
        + QStringLiteral("\n\n") + app::i18n::tr(QStringLiteral("Ρυθμίσεις → AI → «Ανάγνωση φωτογραφιών».")));
    dialog->addButton(QStringLiteral("Άκυρο"), dialogNo);
    if (screenSlots().settingsPage)
        dialog->addButton(QStringLiteral("Ρυθμίσεις"), settingsAnswer, true);
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await guard(reply);
    // An empty answer is unequal to settingsAnswer, so it does nothing, just like dialogNo. The
    // slot is read anew because the wait lies between this line and the check that added the
    // button.
    if (answer == settingsAnswer && screenSlots().settingsPage)
        screenSlots().settingsPage(context, state);
}

}  // namespace

void explainAiReading(QWidget *context, app::AppState &state)
{
    platform::runInBackground(askForSettings(context, state));
}

QCoro::Task<std::optional<QByteArray>> pickImage(QWidget *context, bool camera)
{
    // Thrown inside a coroutine, the error stays in the task and reaches the caller at its
    // co_await, not at the call.
    if (camera)
        throw base::UserError(QStringLiteral("Η κάμερα δεν είναι διαθέσιμη σε αυτή τη συσκευή. Διαλέξτε μια "
                                             "φωτογραφία από τη συλλογή ή από αρχείο."));
    QCoro::Task<std::optional<QString>> choosing =
        chooseOneFile(context, app::i18n::tr(QStringLiteral("Φωτογραφία από τη συλλογή")), imageFileFilter());
    const std::optional<QString> path = co_await std::move(choosing);
    // No path gives no value, while a chosen file of zero bytes gives an empty array, so callers
    // can tell the two apart.
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::UserError(QStringLiteral("Δεν διαβάζεται το αρχείο {0}."), {file.fileName()});
    co_return file.readAll();
}

NewOrderWays *newOrderWays(app::AppState &state, QWidget *page, std::function<void(QString id)> open, QObject *parent)
{
    // The hooks live on after this call. The page is watched, so each hook that tests it sees when
    // it has gone; the state is a plain pointer and must outlive the returned object, which
    // belongs to the parent.
    const QPointer<QWidget> context(page);
    app::AppState *held = &state;
    return new NewOrderWays(
        {
            .aiReading = [held] { return held->settings().aiOcr; },
            .explainAiReading = [context, held] { explainAiReading(context, *held); },
            .handOff =
                [context, held] {
                    return context && screenSlots().importHandOff ? screenSlots().importHandOff(context, *held)
                                                                  : none();
                },
            .repeat = [context, held] { return context ? pickRepeat(context, *held) : none(); },
            .scanner = [held] { return held->scanFromScanner(); },
            .pickImage = [context](bool camera) { return pickImage(context, camera); },
            .dictate = [context]() -> QCoro::Task<std::optional<VoiceDictation>> {
                // The captures of a coroutine lambda live in the lambda object, not in the
                // coroutine's frame, so context is read only before the wait.
                if (!context || !screenSlots().voiceOrder)
                    co_return std::nullopt;
                QCoro::Task<std::optional<VoiceDictation>> dictating = screenSlots().voiceOrder(context);
                std::optional<VoiceDictation> dictation = co_await std::move(dictating);
                co_return dictation;
            },
            .pickFile =
                [context] {
                    return chooseOneFile(context, app::i18n::tr(QStringLiteral("Σαρωμένο PDF ή εικόνα από αρχείο")),
                                         scanFileFilter());
                },
            .clipboardText = [] { return QApplication::clipboard()->text(); },
            .shrink = [](QByteArray photo) { return app::shrinkToJpeg(std::move(photo)); },
            .addScan = [held](QByteArray bytes, bool pdf) { return held->addScan(std::move(bytes), pdf); },
            .addText = [held](QString text) { return held->addText(std::move(text)); },
            .addVoice = [held](QString customer,
                               QStringList lines) { return held->addVoice(std::move(customer), std::move(lines)); },
            .open = std::move(open),
            .snack =
                [context](QString text) {
                    // A way can end after its page has gone; its message is then dropped.
                    if (context)
                        showSnack(context, text);
                },
        },
        parent);
}

}  // namespace ui

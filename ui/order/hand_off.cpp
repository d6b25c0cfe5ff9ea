/*
 * Brings an order in from a transfer code through a chain of coroutines: a dialog collects the
 * code, the app state claims it, a second dialog shows the claimed contact, the customer picker
 * names the matching customer, and the app state adds the order. The waits go through a guard tied
 * to the screen, and a declined step ends the chain with no result. AppState is held by reference
 * across the waits, so it must outlive them.
 */
#include "ui/order/hand_off.h"

#include "app/account/tradeloom_client.h"
#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "ui/common/window_dialog.h"
#include "ui/order/customer_picker.h"

#include <QFontMetrics>
#include <QPlainTextEdit>

namespace ui {

namespace {

enum Answer { cancel, go };

}  // namespace

QCoro::Task<std::optional<QString>> importVistrel(QWidget *screen, app::AppState &state)
{
    const platform::Guard guard(screen);
    auto *dialog = new WindowDialog(screen);
    dialog->setTitle(QStringLiteral("Kolvex Tradeloom"));
    dialog->setText(
        app::i18n::tr(QStringLiteral("Επικολλήστε τον κωδικό μεταφοράς από την κάρτα επιχείρησης του Vistrel.")));
    auto *field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("transferCode"));
    field->setPlaceholderText(app::i18n::tr(QStringLiteral("Κωδικός μεταφοράς")));
    field->setTabChangesFocus(true);
    const QFontMetrics metrics(field->font());
    // Room for three lines of text plus 18 pixels: a line spacing of 16 gives 3 * 16 + 18 = 66.
    field->setFixedHeight(metrics.lineSpacing() * 3 + 18);
    dialog->setContent(field);
    dialog->setInitialFocus(field);
    dialog->addButton(QStringLiteral("Ακύρωση"), cancel);
    dialog->addButton(QStringLiteral("Συνέχεια"), go, true);
    // The field goes with the dialog once it is answered: its text is taken first.
    const auto code = std::make_shared<QString>();
    // The string is shared by the lambda and the coroutine, so the trimmed copy survives the
    // field. With the field as context, the connection ends when the field does.
    QObject::connect(dialog, &WindowDialog::answered, field, [field, code] { *code = field->toPlainText().trimmed(); });
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await guard(reply);
    // A dialog that ends without an answer gives an empty optional, which also differs from go, so
    // that case and the cancel button both stop here.
    if (answer != go)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> importing = importVistrelCode(screen, state, *code);
    co_return co_await guard(std::move(importing));
}

// The code is taken by value because it is needed again after several suspensions, when a caller's
// own string could be gone.
QCoro::Task<std::optional<QString>> importVistrelCode(QWidget *screen, app::AppState &state, QString code)
{
    const platform::Guard guard(screen);
    QCoro::Task<platform::Json> claiming = state.claimTradeloom(code);
    const platform::Json reply = co_await guard(std::move(claiming));
    if (!state.customers() || state.customers()->list().isEmpty())
        throw platform::AppError(QStringLiteral("Φορτώστε πρώτα το αρχείο πελατών της επιχείρησής σας."));
    const auto contactAt = reply.find("customer");
    // A reply without a customer entry becomes an empty object, so the texts below still have an
    // object to be looked up in.
    const platform::Json contact = contactAt != reply.end() ? *contactAt : platform::Json::object();
    auto *dialog = new WindowDialog(screen);
    dialog->setTitle(app::contactText(contact, "name"));
    dialog->setText(app::contactText(contact, "address") + u'\n' + app::contactText(contact, "phone")
                    + QStringLiteral("\n\n")
                    + app::i18n::tr(QStringLiteral("Επιλέξτε τον αντίστοιχο υπάρχοντα πελάτη του Brevanto. Δεν "
                                                   "δημιουργείται αυτόματα νέα εγγραφή.")));
    dialog->addButton(QStringLiteral("Ακύρωση"), cancel);
    dialog->addButton(QStringLiteral("Αντιστοίχιση πελάτη"), go, true);
    const Reply<int> matching = dialog->open();
    const std::optional<int> answer = co_await guard(matching);
    if (answer != go)
        co_return std::nullopt;
    QCoro::Task<std::optional<engine::Customer>> picking = CustomerPicker::open(
        screen, state.customers()->list(), {}, app::i18n::tr(QStringLiteral("Όνομα ή κωδικός πελάτη")));
    const std::optional<engine::Customer> chosen = co_await guard(std::move(picking));
    if (!chosen)
        co_return std::nullopt;
    // This is the last use of the code, so it can be moved; the claim above needed it first.
    QCoro::Task<QString> adding = state.addTradeloomOrder(std::move(code), reply, *chosen);
    co_return co_await guard(std::move(adding));
}

}  // namespace ui

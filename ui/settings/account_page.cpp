/*
 * Shows either a sign-in form or the signed-in account, depending on the session held by AppState,
 * and runs the account operations from there. Clicks start coroutines in the background; those
 * that change the account from the page itself go through runAction, whose one ScreenOperation
 * supplies the busy state and whose failures land in m_error. refresh redraws the page from the
 * session, that busy state and m_error. A forgotten password has its own dialog, with a separate
 * operation and a PasswordRecovery flow, and it reports success to the page by answering
 * dialogYes.
 */
#include "ui/settings/account_page.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/screen_operation.h"
#include "ui/common/secret_field.h"
#include "ui/common/snack_host.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/settings/password_recovery.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// Wider than 380, so that the three buttons of the code stage fit in both languages.
constexpr int recoveryWidth = 600;
// An upper limit only: in a narrower window the card shrinks.
constexpr int cardWidth = 620;
// Has to agree with the six digits that the dialog's text asks for.
constexpr int newCodeLength = 6;

// The hints only steer an on-screen keyboard; they neither check nor trim what is typed.
QLineEdit *emailField(QWidget *parent, const QString &objectName)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    return field;
}

// The forgotten-password dialog over the page; true once the new password is set.
class RecoveryDialog final : public QWidget {
public:
    // The fields live in this widget, but its buttons belong to the dialog around it. The given
    // email only prefills the field.
    RecoveryDialog(WindowDialog *dialog, app::AppState &state, const QString &email)
        : QWidget(dialog->card())
        , m_dialog(dialog)
        , m_state(state)
        , m_text(plainLabel(this, QStringLiteral("recoveryText")))
        , m_email(emailField(this, QStringLiteral("recoveryEmail")))
        , m_code(new QLineEdit(this))
        , m_newPassword(secretField(this, QStringLiteral("recoveryNewPassword")))
        , m_info(plainLabel(this, QStringLiteral("recoveryInfo")))
        , m_error(plainLabel(this, QStringLiteral("recoveryError")))
        , m_progress(new QProgressBar(this))
    {
        m_text->setWordWrap(true);
        m_email->setText(email);
        m_email->setPlaceholderText(QStringLiteral("Email"));
        m_code->setObjectName(QStringLiteral("recoveryCode"));
        m_code->setMaxLength(newCodeLength);
        m_code->setInputMethodHints(Qt::ImhDigitsOnly);
        m_code->setPlaceholderText(app::i18n::tr(QStringLiteral("Κωδικός από το email")));
        m_newPassword->setPlaceholderText(app::i18n::tr(QStringLiteral("Νέος κωδικός (τουλάχιστον 12 χαρακτήρες)")));
        m_info->setWordWrap(true);
        m_error->setWordWrap(true);
        m_error->setProperty("tone", QStringLiteral("error"));
        // Equal limits make the bar run without a percentage, since a request gives no measure of
        // its progress.
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget *widget :
             std::initializer_list<QWidget *>{m_text, m_email, m_code, m_newPassword, m_info, m_error, m_progress})
            layout->addWidget(widget);
        dialog->setTitle(app::i18n::tr(QStringLiteral("Ξέχασα τον κωδικό")));
        dialog->setCardWidth(recoveryWidth);
        // The ways out set up here are the cancel button and the dialogYes that step answers after
        // a successful reset.
        dialog->setDismissible(false);
        // Unlike the step buttons, this one keeps the click handling that the dialog gave it, with
        // 0 as its value.
        m_cancel = dialog->addButton(QStringLiteral("Ακύρωση"), 0);
        m_sendCode = stepButton(QStringLiteral("Αποστολή κωδικού"), PasswordRecovery::Action::sendCode, true);
        m_newCode = stepButton(QStringLiteral("Νέος κωδικός"), PasswordRecovery::Action::newCode, false);
        m_save = stepButton(QStringLiteral("Αποθήκευση και σύνδεση"), PasswordRecovery::Action::saveAndSignIn, true);
        show();
        // Must come after the four buttons are made: refresh uses all of them, and their pointers
        // hold no value before that.
        refresh();
    }

private:
    QPushButton *stepButton(const QString &greekLabel, PasswordRecovery::Action action, bool filled)
    {
        QPushButton *button = m_dialog->addButton(greekLabel, int(action), filled);
        // Cuts the links from this click to the dialog, so that pressing the button does not
        // answer it. The dialog has to stay open while a request runs and when the flow moves on
        // to the code.
        disconnect(button, &QPushButton::clicked, m_dialog, nullptr);
        connect(button, &QPushButton::clicked, this, [this, action] { platform::runInBackground(step(action)); });
        return button;
    }

    // Takes the dialog's state from m_flow and leaves the typed code and passwords alone, so it
    // can run in the middle of a step without losing input.
    void refresh()
    {
        const bool codeStage = m_flow.stage() == PasswordRecovery::Stage::code;
        m_text->setText(
            codeStage
                ? app::i18n::tr(QStringLiteral("Γράψτε τον εξαψήφιο κωδικό από το email και έναν νέο κωδικό "
                                               "πρόσβασης."))
                : app::i18n::tr(QStringLiteral("Θα σας στείλουμε εξαψήφιο κωδικό στο email του λογαριασμού σας.")));
        m_email->setEnabled(m_flow.emailEditable());
        // Visibility follows the stage and editing follows the flow, so the two fields can be on
        // screen and still locked.
        for (QLineEdit *field : {m_code, m_newPassword}) {
            field->setVisible(codeStage);
            field->setEnabled(m_flow.codeEditable());
        }
        // The flow decides which steps are on offer. The loop below then locks the buttons during
        // a request, cancel included, so the dialog is not cancelled halfway through one.
        const QList<PasswordRecovery::Action> actions = m_flow.actions();
        m_sendCode->setVisible(actions.contains(PasswordRecovery::Action::sendCode));
        m_newCode->setVisible(actions.contains(PasswordRecovery::Action::newCode));
        m_save->setVisible(actions.contains(PasswordRecovery::Action::saveAndSignIn));
        for (QPushButton *button : {m_cancel, m_sendCode, m_newCode, m_save})
            button->setEnabled(!m_flow.busy());
        m_info->setText(m_flow.info());
        // An empty message line is hidden so that it takes no room in the layout.
        m_info->setVisible(!m_flow.info().isEmpty());
        m_error->setText(m_flow.error());
        m_error->setVisible(!m_flow.error().isEmpty());
        m_progress->setVisible(m_flow.busy());
    }

    // Runs the action of one button. The texts are copied out of the fields before the first wait,
    // so the request uses what stood there at the click.
    QCoro::Task<> step(PasswordRecovery::Action action)
    {
        // The dialog may go away during a request, and the lines after each wait use its members,
        // so the waits go through this guard.
        const platform::Guard guard(this);
        // The request lambdas capture this pointer and the copied texts, not the widget, so the
        // requests themselves do not depend on its fields.
        app::AppState *state = &m_state;
        const QString email = m_email->text().trimmed();
        const auto shown = [this](const base::UserError &error) { m_flow.failed(app::shownMessage(error)); };
        if (action == PasswordRecovery::Action::saveAndSignIn) {
            const QString code = m_code->text().trimmed();
            // Not trimmed, unlike the email and the code: a space at either end can be part of a
            // password.
            const QString password = m_newPassword->text();
            auto resetting = m_operation.run(
                [state, email, code, password] { return state->resetPasswordWithCode(email, code, password); }, shown);
            const bool reset = co_await guard(std::move(resetting));
            // Only success closes the dialog; after a failure it stays open with the typed code
            // and password for another try.
            if (reset)
                m_dialog->answer(dialogYes);
            co_return;
        }
        auto sending = m_operation.run([state, email] { return sendCode(state, email); }, shown);
        const bool sent = co_await guard(std::move(sending));
        // A failed send stops here, before either call that tells the flow a code went out.
        if (!sent)
            co_return;
        // Both actions send the same request; only what the flow is told afterwards differs.
        if (action == PasswordRecovery::Action::sendCode)
            m_flow.codeSent();
        else
            m_flow.newCodeSent();
        // A redraw from the operation's callback cannot yet know of the sent code, so the flow's
        // new state needs one more here.
        refresh();
    }

    // Static and with the email taken by value, so the coroutine's frame owns what it needs after
    // it is suspended.
    static QCoro::Task<> sendCode(app::AppState *state, QString email)
    {
        // Thrown inside the operation, a refusal reaches the user by the same path as a failed
        // request, and nothing is sent.
        if (const std::optional<QString> refusal = PasswordRecovery::sendCodeRefusal(email))
            throw platform::AppError(*refusal);
        auto sending = state->sendPasswordCode(email);
        co_await std::move(sending);
    }

    WindowDialog *m_dialog;
    app::AppState &m_state;
    // Holds the stage, the messages and the busy flag that refresh reads; the widgets keep the
    // typed texts.
    PasswordRecovery m_flow;
    QLabel *m_text;
    QLineEdit *m_email;
    QLineEdit *m_code;
    QLineEdit *m_newPassword;
    QLabel *m_info;
    QLabel *m_error;
    QProgressBar *m_progress;
    // The flow's busy flag follows the dialog's operation.
    ScreenOperation m_operation{this, [this] {
                                    // The callback serves both ends of a run, and busy() tells
                                    // which one it is.
                                    if (m_operation.busy())
                                        m_flow.begin();
                                    else
                                        m_flow.end();
                                    refresh();
                                }};
    QPushButton *m_cancel;
    QPushButton *m_sendCode;
    QPushButton *m_newCode;
    QPushButton *m_save;
};

}  // namespace

// Builds both forms at once and lets refresh show one of them, so signing in or out creates no
// widgets.
AccountPage::AccountPage(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_back(new QPushButton(this))
    , m_title(plainLabel(this, QStringLiteral("accountTitle")))
{
    setObjectName(QStringLiteral("accountPage"));
    setProperty("background", QStringLiteral("surface"));
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto *bar = new QWidget(this);
    bar->setProperty("bar", QStringLiteral("tinted"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The button and the title got the page as parent in the initializer list, before the bar
    // existed; here they move into it.
    m_back->setParent(bar);
    m_back->setObjectName(QStringLiteral("accountBack"));
    m_back->setProperty("flat", true);
    m_back->setText(QStringLiteral("←"));
    connect(m_back, &QPushButton::clicked, this, [this] {
        // Outside a page stack there is nothing to go back to, and the click does nothing.
        if (PageStack *stack = PageStack::of(this))
            stack->pop(this);
    });
    m_title->setParent(bar);
    m_title->setProperty("role", QStringLiteral("title"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 16, 8);
    barLayout->addWidget(m_back);
    barLayout->addWidget(m_title, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setProperty("plain", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("accountCard"));
    card->setProperty("card", true);
    card->setMaximumWidth(cardWidth);
    m_heading = plainLabel(card, QStringLiteral("accountHeading"));
    m_heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));

    m_signedOut = new QWidget(card);
    m_email = emailField(m_signedOut, QStringLiteral("accountEmail"));
    m_email->setPlaceholderText(QStringLiteral("Email"));
    m_password = secretField(m_signedOut, QStringLiteral("accountPassword"));
    auto *signInButtons = new QWidget(m_signedOut);
    m_signIn = labelledButton(signInButtons, QStringLiteral("accountSignIn"), QStringLiteral("Σύνδεση"), true);
    m_google = labelledButton(signInButtons, QStringLiteral("accountGoogle"), QStringLiteral("Σύνδεση με Google"));
    m_forgot = labelledButton(signInButtons, QStringLiteral("accountForgot"), QStringLiteral("Ξέχασα τον κωδικό"));
    m_forgot->setProperty("flat", true);
    auto *signInRow = new QHBoxLayout(signInButtons);
    signInRow->setContentsMargins(0, 0, 0, 0);
    signInRow->setSpacing(8);
    for (QPushButton *button : {m_signIn, m_google, m_forgot})
        signInRow->addWidget(button);
    signInRow->addStretch(1);
    auto *outLayout = new QVBoxLayout(m_signedOut);
    outLayout->setContentsMargins(0, 0, 0, 0);
    outLayout->setSpacing(10);
    outLayout->addWidget(m_email);
    outLayout->addWidget(m_password);
    outLayout->addWidget(signInButtons);

    m_signedIn = new QWidget(card);
    m_account = plainLabel(m_signedIn, QStringLiteral("accountSignedIn"));
    m_account->setWordWrap(true);
    auto *signedInButtons = new QWidget(m_signedIn);
    auto *signedInRow = new QHBoxLayout(signedInButtons);
    signedInRow->setContentsMargins(0, 0, 0, 0);
    signedInRow->setSpacing(8);
    m_signOut = labelledButton(signedInButtons, QStringLiteral("accountSignOut"), QStringLiteral("Αποσύνδεση"));
    m_delete = labelledButton(signedInButtons, QStringLiteral("accountDelete"), QStringLiteral("Διαγραφή λογαριασμού"));
    m_delete->setProperty("flat", true);
    signedInRow->addWidget(m_signOut);
    signedInRow->addWidget(m_delete);
    signedInRow->addStretch(1);
    auto *inLayout = new QVBoxLayout(m_signedIn);
    inLayout->setContentsMargins(0, 0, 0, 0);
    inLayout->setSpacing(10);
    inLayout->addWidget(m_account);
    inLayout->addWidget(signedInButtons);

    // The error line sits in the card outside both forms, so it can report a failed sign-in as
    // well as a failed sign-out.
    m_errorLine = plainLabel(card, QStringLiteral("accountError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setProperty("tone", QStringLiteral("error"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 18, 20, 18);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(m_heading);
    cardLayout->addWidget(m_signedOut);
    cardLayout->addWidget(m_signedIn);
    cardLayout->addWidget(m_errorLine);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->addWidget(card);
    contentLayout->addStretch(1);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    connect(m_signIn, &QPushButton::clicked, this, [this] { platform::runInBackground(signIn()); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { platform::runInBackground(signIn()); });
    // Google sign-in and sign-out read no field and have no follow-up, so they go straight to
    // runAction.
    connect(m_google, &QPushButton::clicked, this,
            [this] { platform::runInBackground(runAction([this] { return m_state.signInAccountGoogle(); })); });
    connect(m_forgot, &QPushButton::clicked, this, [this] { platform::runInBackground(forgotPassword()); });
    connect(m_signOut, &QPushButton::clicked, this,
            [this] { platform::runInBackground(runAction([this] { return m_state.signOutAccount(); })); });
    connect(m_delete, &QPushButton::clicked, this, [this] { platform::runInBackground(deleteAccount()); });
    // The session lives in AppState, so the form switches on this signal and not on the result of
    // a button.
    connect(&m_state, &app::AppState::changed, this, &AccountPage::refresh);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &AccountPage::refresh);
    // Has to come last, because refresh touches widgets from all the parts built above.
    refresh();
}

void AccountPage::refresh()
{
    const QString title = app::i18n::tr(QStringLiteral("Λογαριασμός Kolvex"));
    m_title->setText(title);
    m_heading->setText(title);
    setPlainToolTip(m_back, app::i18n::tr(QStringLiteral("Πίσω")));
    m_password->setPlaceholderText(app::i18n::tr(QStringLiteral("Κωδικός πρόσβασης")));
    const bool signedIn = m_state.session().has_value();
    m_signedOut->setVisible(!signedIn);
    m_signedIn->setVisible(signedIn);
    // The session is read only when there is one: dereferencing an empty optional is undefined
    // behaviour.
    if (signedIn)
        m_account->setText(app::i18n::trf(QStringLiteral("Συνδεδεμένος λογαριασμός: {0}"), m_state.session()->email));
    // The hidden form's buttons are included, so they already have the right language and state
    // when the session changes.
    for (QPushButton *button : {m_signIn, m_google, m_forgot, m_signOut, m_delete}) {
        relabel(button);
        button->setEnabled(!m_operation.busy());
    }
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
}

// Takes a function and not a running task, so nothing starts until the operation calls it. A
// UserError ends up in m_error, and the caller sees only the bool.
QCoro::Task<bool> AccountPage::runAction(std::function<QCoro::Task<>()> action)
{
    auto running = m_operation.run(
        [this, action] {
            // The message of an earlier attempt leaves the page before the new action starts.
            m_error.clear();
            refresh();
            return action();
        },
        [this](const base::UserError &error) { m_error = app::shownMessage(error); });
    const bool done = co_await std::move(running);
    co_return done;
}

// The button and Enter in the password field both end here.
QCoro::Task<> AccountPage::signIn()
{
    const platform::Guard guard(this);
    const QString email = m_email->text();
    const QString password = m_password->text();
    auto running = runAction([this, email, password] { return m_state.signInAccount(email, password); });
    const bool done = co_await guard(std::move(running));
    // The form is only hidden after a sign-in, so a password left in it would be there again after
    // signing out. After a failure it stays for another try.
    if (done)
        m_password->clear();
}

// The page only opens the dialog and waits. The requests run under the dialog's own operation, so
// they do not set the page's busy state.
QCoro::Task<> AccountPage::forgotPassword()
{
    const platform::Guard guard(this);
    auto *dialog = new WindowDialog(this);
    dialog->setObjectName(QStringLiteral("recoveryDialog"));
    dialog->setContent(new RecoveryDialog(dialog, m_state, m_email->text().trimmed()));
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await guard(reply);
    // An empty answer also compares unequal to dialogYes, so a dialog that ended without a reply
    // counts as cancelled.
    if (answer != dialogYes)
        co_return;
    showSnack(this, app::i18n::tr(QStringLiteral("Ο νέος κωδικός αποθηκεύτηκε.")));
    refresh();
}

QCoro::Task<> AccountPage::deleteAccount()
{
    const platform::Guard guard(this);
    WindowDialog *confirm = questionDialog(
        this, QStringLiteral("deleteAccountConfirm"), app::i18n::tr(QStringLiteral("Διαγραφή λογαριασμού")),
        app::i18n::tr(QStringLiteral("Ο λογαριασμός Kolvex διαγράφεται οριστικά, μαζί με τη σύνδεσή του σε αυτή την "
                                     "εφαρμογή. Δεν γίνεται αναίρεση.")),
        QStringLiteral("Άκυρο"), QStringLiteral("Οριστική διαγραφή"));
    const Reply<int> reply = confirm->open();
    const std::optional<int> answer = co_await guard(reply);
    if (answer != dialogYes)
        co_return;
    auto running = runAction([this] { return m_state.deleteAccount(); });
    // The result is not needed: an error is already in m_error, and the form follows the session
    // through refresh.
    co_await guard(std::move(running));
}

}  // namespace ui

/*
 * Builds the mail account page and keeps its widgets in step with a MailAccountFlow, which holds
 * the choices, the last test and the folder. User input goes into the flow first, and refresh then
 * redraws from the flow, the stored settings and the busy state. Connecting, signing in, picking
 * an Outlook folder and storing pass through run and share one m_operation. The connecting steps
 * are static coroutines that hold the page by QPointer and put their folders into the flow, which
 * makes the folder box and the save button appear. A successful store closes the page.
 */
#include "ui/settings/mail_account_page.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "mail/outlook_source.h"
#include "mail/sign_in_step.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "ui/common/flow_layout.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/reply.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/tooltips.h"
#include "ui/settings/imap_providers.h"
#include "ui/settings/mail_kinds_p.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <variant>

namespace ui {

namespace {

// One choice of account kind. The kind is compared with the flow's kind and also ends the chip's
// object name; the label is the Greek source text for tr.
struct Segment {
    QString kind;
    QString greekLabel;
};

// The order here is the order of m_segmentButtons: the constructor appends one chip per entry and
// refresh pairs the two lists by index.
const QList<Segment> &segments()
{
    static const QList<Segment> all{{QStringLiteral("outlook"), QStringLiteral("Outlook υπολογιστή")},
                                    {QStringLiteral("microsoft"), QStringLiteral("Outlook / 365")},
                                    {imapKind, QStringLiteral("Gmail / άλλο")}};
    return all;
}

QLabel *wrappedLabel(QWidget *parent, const QString &objectName)
{
    QLabel *label = plainLabel(parent, objectName);
    label->setWordWrap(true);
    return label;
}

// Greek source text, handed to the task status untranslated.
const QString connecting = QStringLiteral("Σύνδεση…");

using SignInResult = std::variant<FolderList, std::exception_ptr>;

// Runs the sign-in and turns either outcome into a value for the reply. A failure has to travel as
// an exception_ptr because this coroutine is started in the background, where the waiting step
// could not catch it. It takes the state and the reply by value and knows nothing of the page, so
// it can run on after the page has closed.
QCoro::Task<> deliverSignIn(app::AppState *state, Reply<SignInResult> reply)
{
    try {
        auto signingIn = state->signInMicrosoft();
        FolderList folders = co_await std::move(signingIn);
        reply.resolve(SignInResult(std::move(folders)));
    } catch (...) {
        reply.resolve(SignInResult(std::current_exception()));
    }
}

}  // namespace

// Creates the widgets and connections once. Most texts, and what is visible or enabled, are left
// to the refresh at the end, so the opening state and later changes follow the same code.
MailAccountPage::MailAccountPage(app::AppState &state, bool second, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_flow(state.settings(), second)
{
    const CardPage frame = cardPage(this, QStringLiteral("mailAccount"));
    m_title = frame.title;
    m_back = frame.back;
    QFrame *card = frame.card;
    QVBoxLayout *body = frame.body;

    m_secondIntro = wrappedLabel(card, QStringLiteral("mailSecondIntro"));
    m_remove = labelledButton(card, QStringLiteral("mailRemoveSecond"), QStringLiteral("Αφαίρεση δεύτερου email"));
    m_remove->setProperty("flat", true);

    m_segments = new QWidget(card);
    m_segments->setObjectName(QStringLiteral("mailKinds"));
    // A button group is exclusive by default, so checking one chip unchecks the others.
    auto *segmentGroup = new QButtonGroup(m_segments);
    // The three choices wrap on a narrow phone instead of widening the page.
    auto *segmentRow = new FlowLayout(m_segments, 4);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    for (const Segment &segment : segments()) {
        QPushButton *chip = choiceChip(m_segments, QStringLiteral("mailKind_") + segment.kind);
        segmentGroup->addButton(chip);
        segmentRow->addWidget(chip);
        m_segmentButtons.append(chip);
        connect(chip, &QPushButton::clicked, this, [this, kind = segment.kind] { chooseKind(kind); });
    }

    m_outlookText = wrappedLabel(card, QStringLiteral("outlookText"));
    m_outlookNow = wrappedLabel(card, QStringLiteral("outlookNow"));
    m_outlookNow->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_pickOutlook =
        labelledButton(card, QStringLiteral("pickOutlook"), QStringLiteral("Επιλογή φακέλου Outlook"), true);
    // The widgets of one kind sit in one group, so refresh shows or hides them with a single call.
    m_outlookPart = stackedGroup(card, {m_outlookText, m_outlookNow, m_pickOutlook}, 12);

    m_microsoftText = wrappedLabel(card, QStringLiteral("microsoftText"));
    m_signIn = labelledButton(card, QStringLiteral("microsoftSignIn"), QStringLiteral("Σύνδεση με Microsoft"), true);
    m_microsoftPart = stackedGroup(card, {m_microsoftText, m_signIn}, 12);

    auto *providerBox = new QWidget(card);
    m_providerCaption = plainLabel(providerBox, QStringLiteral("providerCaption"));
    m_providerCaption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_provider = new QComboBox(providerBox);
    m_provider->setObjectName(QStringLiteral("provider"));
    // The names are stored as they are; only what is shown is translated.
    for (const ImapProvider &provider : imapProviders())
        m_provider->addItem(provider.name, provider.name);
    auto *providerLayout = new QVBoxLayout(providerBox);
    providerLayout->setContentsMargins(0, 0, 0, 0);
    providerLayout->setSpacing(4);
    providerLayout->addWidget(m_providerCaption);
    providerLayout->addWidget(m_provider);
    m_serverRow = new QWidget(card);
    m_host = formField(m_serverRow, QStringLiteral("imapHost"));
    m_port = formField(m_serverRow, QStringLiteral("imapPort"));
    // A hint for on-screen keyboards only: it does not stop other characters from being typed, so
    // the port remains text until app::portFromText reads it.
    m_port.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    m_port.box->setFixedWidth(110);
    auto *serverLayout = new QHBoxLayout(m_serverRow);
    serverLayout->setContentsMargins(0, 0, 0, 0);
    serverLayout->setSpacing(10);
    serverLayout->addWidget(m_host.box, 1);
    serverLayout->addWidget(m_port.box, 0, Qt::AlignTop);
    m_user = formField(card, QStringLiteral("imapUser"));
    m_user.edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password = formField(card, QStringLiteral("imapPassword"), true);
    m_connect = labelledButton(card, QStringLiteral("imapConnect"), QStringLiteral("Σύνδεση και φάκελοι"), true);
    m_imapPart = stackedGroup(card, {providerBox, m_serverRow, m_user.box, m_password.box, m_connect}, 12);

    m_progress = busyBar(card, QStringLiteral("mailProgress"));
    m_status = statusLine(card, QStringLiteral("mailStatus"));

    auto *folderBox = new QWidget(card);
    m_folderCaption = plainLabel(folderBox, QStringLiteral("folderCaption"));
    m_folderCaption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_folder = new QComboBox(folderBox);
    m_folder->setObjectName(QStringLiteral("ordersFolder"));
    auto *folderLayout = new QVBoxLayout(folderBox);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(4);
    folderLayout->addWidget(m_folderCaption);
    folderLayout->addWidget(m_folder);
    m_save = labelledButton(card, QStringLiteral("mailSave"), QStringLiteral("Αποθήκευση"), true);
    m_folderPart = stackedGroup(card, {folderBox, m_save}, 12);

    // The order of this list is the order on the page. The remove button is inserted afterwards
    // because it needs its own alignment.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_secondIntro, m_segments, m_outlookPart, m_microsoftPart,
                                                            m_imapPart, m_progress, m_status, m_folderPart})
        body->addWidget(widget);
    body->insertWidget(1, m_remove, 0, Qt::AlignLeft);

    // The password field is not filled, as the form starts with an empty password.
    m_host.edit->setText(m_flow.host());
    m_port.edit->setText(m_flow.port());
    m_user.edit->setText(m_flow.user());
    const std::pair<FormField *, MailAccountFlow::Field> fields[] = {{&m_host, MailAccountFlow::Field::host},
                                                                     {&m_port, MailAccountFlow::Field::port},
                                                                     {&m_user, MailAccountFlow::Field::user},
                                                                     {&m_password, MailAccountFlow::Field::password}};
    // textEdited reports typing and not setText, so filling the fields from code does not make the
    // account untested. Each handler keeps its own copy of which, since the loop variable is gone
    // by the time it runs.
    for (const auto &[field, which] : fields)
        connect(field->edit, &QLineEdit::textEdited, this, [this, which = which](const QString &text) {
            m_flow.edit(which, text);
            refresh();
        });
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        m_flow.chooseProvider(m_provider->itemData(index).toString());
        // The flow may have replaced both values with the provider's, so the fields are written
        // again. setText does not emit textEdited, so this does not come back as an edit.
        m_host.edit->setText(m_flow.host());
        m_port.edit->setText(m_flow.port());
        refresh();
    });
    // No refresh is needed: the box already shows the choice, and folder does not affect what else
    // is visible.
    connect(m_folder, &QComboBox::activated, this,
            [this](int index) { m_flow.chooseFolder(m_folder->itemData(index).toString()); });
    connect(m_connect, &QPushButton::clicked, this, [this] { platform::runInBackground(connectImap()); });
    // Return in the password field does the same as the connect button. It does not go through
    // that button, so it checks for a running operation itself.
    connect(m_password.edit, &QLineEdit::returnPressed, this, [this] {
        if (!m_operation.busy())
            platform::runInBackground(connectImap());
    });
    connect(m_signIn, &QPushButton::clicked, this, [this] { platform::runInBackground(connectMicrosoft()); });
    connect(m_pickOutlook, &QPushButton::clicked, this, [this] { platform::runInBackground(pickOutlook()); });
    connect(m_save, &QPushButton::clicked, this, [this] { platform::runInBackground(save()); });
    connect(m_remove, &QPushButton::clicked, this, [this] { platform::runInBackground(removeSecond()); });
    // Redraws when the stored settings change, for example to show or hide the remove button, and
    // below when the language changes.
    connect(&m_state, &app::AppState::changed, this, &MailAccountPage::refresh);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &MailAccountPage::refresh);
    refresh();
}

void MailAccountPage::open(QWidget *context, app::AppState &state, bool second)
{
    // Without a page stack around context no page is created.
    if (PageStack *stack = PageStack::of(context))
        stack->push(new MailAccountPage(state, second));
}

void MailAccountPage::chooseKind(const QString &kind)
{
    // A change of kind would clear the folders and status while a running step is still about to
    // fill them.
    if (m_operation.busy())
        return;
    m_flow.chooseKind(kind);
    refresh();
}

// Redraws the page from the flow, the stored settings and the busy state, and writes nothing back
// into them. It may therefore be called at any point and repeatedly. The combo box indexes it sets
// do not emit activated, so it does not set off the handlers connected in the constructor.
void MailAccountPage::refresh()
{
    const bool second = m_flow.second();
    const bool busy = m_operation.busy();
    const app::Settings &settings = m_state.settings();
    const QString &kind = m_flow.kind();
    m_title->setText(second ? app::i18n::tr(QStringLiteral("Δεύτερο email"))
                            : app::i18n::tr(QStringLiteral("Λογαριασμός email")));
    setPlainToolTip(m_back, app::i18n::tr(QStringLiteral("Πίσω")));
    m_secondIntro->setVisible(second);
    m_secondIntro->setText(
        app::i18n::tr(QStringLiteral("Τα email αυτού του λογαριασμού φαίνονται μαζί με του κύριου, με σειρά "
                                     "ημερομηνίας. Π.χ. Gmail, Yahoo, iCloud ή άλλο email με IMAP.")));
    // Depends on the stored setting: while a second account is only being entered there is nothing
    // to remove.
    m_remove->setVisible(second && settings.mail2);
    m_segments->setVisible(!second);
    for (qsizetype i = 0; i < segments().size(); ++i) {
        QPushButton *chip = m_segmentButtons[i];
        chip->setText(app::i18n::tr(segments()[i].greekLabel));
        chip->setChecked(segments()[i].kind == kind);
        chip->setEnabled(!busy);
    }

    m_outlookPart->setVisible(kind == QStringLiteral("outlook"));
    m_outlookText->setText(
        app::i18n::tr(QStringLiteral("Διαβάζει τα email από τον κλασικό Outlook αυτού του υπολογιστή (πρέπει "
                                     "να είναι ανοιχτός). Διαλέξτε τον φάκελο όπου έρχονται οι παραγγελίες.")));
    // Reads the stored settings and not the flow, so the line goes on naming the folder in use
    // while another one is being picked.
    const bool outlookStored = settings.mailKind == QStringLiteral("outlook") && !settings.outlookFolder.isEmpty();
    m_outlookNow->setVisible(outlookStored);
    if (outlookStored)
        m_outlookNow->setText(app::i18n::trf(QStringLiteral("Τώρα: {0}"), settings.outlookFolder));
    m_microsoftPart->setVisible(kind == QStringLiteral("microsoft"));
    m_microsoftText->setText(
        QStringLiteral("Για Outlook.com")
        + app::i18n::tr(QStringLiteral(", Hotmail και εταιρικό Microsoft 365. Ανοίγει η σελίδα σύνδεσης της "
                                       "Microsoft: η εφαρμογή δεν βλέπει τον κωδικό σας.")));

    m_imapPart->setVisible(kind == imapKind);
    m_providerCaption->setText(app::i18n::tr(QStringLiteral("Πάροχος")));
    // Only the shown text is translated. The item data keeps the name from the table, which
    // findData below compares with the provider in the flow.
    for (int i = 0; i < m_provider->count(); ++i)
        m_provider->setItemText(i, app::i18n::tr(m_provider->itemData(i).toString()));
    // A provider missing from the table gives -1, which leaves the box without a selection.
    m_provider->setCurrentIndex(m_provider->findData(m_flow.provider()));
    // For the other providers host and port come from the table through chooseProvider, so the row
    // stays hidden.
    m_serverRow->setVisible(typesOwnServer(m_flow.provider()));
    setFieldTexts(m_host, QStringLiteral("Διακομιστής IMAP"));
    setFieldTexts(m_port, QStringLiteral("Θύρα"));
    setFieldTexts(m_user, QStringLiteral("Email"));
    // Null for a name missing from the table, in which case the password field gets an empty hint.
    const ImapProvider *provider = imapProvider(m_flow.provider());
    setFieldTexts(m_password, QStringLiteral("Κωδικός πρόσβασης"), provider ? provider->hint : QString());
    // The fields are locked while a step runs, so the values a test was started with are still the
    // ones on screen when it records its result.
    for (QWidget *editor :
         std::initializer_list<QWidget *>{m_provider, m_host.edit, m_port.edit, m_user.edit, m_password.edit})
        editor->setEnabled(!busy);

    for (QPushButton *button : {m_remove, m_pickOutlook, m_signIn, m_connect, m_save}) {
        relabel(button);
        button->setEnabled(!busy);
    }
    m_progress->setVisible(busy);
    showStatus(m_status, m_flow.task().text());
    m_folderCaption->setText(app::i18n::tr(QStringLiteral("Φάκελος παραγγελιών")));
    showFolders();
}

// Shows the folder part only once a listing has brought folders. Since untested empties the list,
// editing a field hides the folder box and the save button together.
void MailAccountPage::showFolders()
{
    const FolderList &folders = m_flow.folders();
    m_folderPart->setVisible(!folders.isEmpty());
    // The items are rebuilt only when the list differs from the one shown. refresh runs on each
    // keystroke and each status text, and most of those leave the folders alone.
    if (m_shownFolders != folders) {
        m_shownFolders = folders;
        m_folder->clear();
        for (const auto &[id, label] : folders)
            m_folder->addItem(label, id);
    }
    // Set outside the check above, because the chosen folder can change while the list stays the
    // same.
    m_folder->setCurrentIndex(m_folder->findData(m_flow.folder()));
    m_folder->setEnabled(!m_operation.busy());
}

// The common path of the connecting steps and the store. It shows the status, runs the step inside
// m_operation and leaves a failure to the handler from the task status. The result says whether
// the step was done; store uses it to decide whether to close the page.
QCoro::Task<bool> MailAccountPage::run(QString greekStatus, Step step)
{
    // The step gets a QPointer and not this, because it can still be waiting when the page is
    // destroyed; the pointer then reads as null.
    const QPointer<MailAccountPage> self(this);
    auto running = m_operation.run(
        [this, self, greekStatus, step] {
            m_flow.task().show(greekStatus);
            refresh();
            return step(self);
        },
        m_flow.task().failure());
    const bool done = co_await std::move(running);
    co_return done;
}

// Takes the values from the flow before anything runs, so the test and its record use the same
// ones. This is a plain function that returns the task of run. The lambda is no coroutine either:
// it passes its captures on as parameters of listImap, whose frame keeps its own copies across the
// waits.
QCoro::Task<bool> MailAccountPage::connectImap()
{
    app::AppState *state = &m_state;
    const ImapTry tried = m_flow.imapTry();
    return run(connecting,
               [state, tried](QPointer<MailAccountPage> self) { return listImap(std::move(self), state, tried); });
}

QCoro::Task<> MailAccountPage::listImap(QPointer<MailAccountPage> self, app::AppState *state, ImapTry tried)
{
    // self is used after the wait without a null check of its own, so the wait has to go through
    // the guard.
    const platform::Guard guard(self);
    auto testing = state->testImap(tried.host, tried.port, tried.user, tried.password);
    FolderList folders = co_await guard(std::move(testing));
    // Hands over the values that were tested, which the flow keeps for save.
    self->m_flow.imapListed(tried, std::move(folders));
}

QCoro::Task<bool> MailAccountPage::connectMicrosoft()
{
    app::AppState *state = &m_state;
    return run(connecting, [state](QPointer<MailAccountPage> self) { return listMicrosoft(std::move(self), state); });
}

// Lists the folders after a Microsoft sign-in. The sign-in is not awaited directly: it and a timer
// each hold a copy of one reply, and this coroutine goes on with whichever answers. While it
// waits, the sign-in's progress texts are passed to the page's status line.
QCoro::Task<> MailAccountPage::listMicrosoft(QPointer<MailAccountPage> self, app::AppState *state)
{
    const platform::Guard guard(self);
    // A shared object and not the page's own, so the connection has to be undone and the text
    // cleared at the end.
    mail::SignInStep &step = mail::msSignInStep();
    const QMetaObject::Connection listening =
        QObject::connect(&step, &mail::SignInStep::changed, self, [self](const QString &text) {
            // A text can arrive when the page has gone or its operation has ended; it is then
            // ignored.
            if (self && self->m_operation.busy()) {
                self->m_flow.task().showText(text);
                self->refresh();
            }
        });
    // The sign-in and its time limit race; the first to end answers.
    Reply<SignInResult> reply;
    // The application is the timer's context, so the limit still fires after the page has closed
    // and the wait below cannot hang on it. The message is built when the timer fires and so names
    // the step reached by then. The lambda is mutable because it resolves its own copy of the
    // reply.
    QTimer::singleShot(microsoftLimit, QCoreApplication::instance(), [reply, &step]() mutable {
        reply.resolve(SignInResult(std::make_exception_ptr(platform::AppError(
            app::i18n::tr(QStringLiteral("Η σύνδεση με τη Microsoft δεν ολοκληρώθηκε στο βήμα: ")) + step.text()))));
    });
    // Started on its own and not awaited, so that the time limit can answer while the sign-in is
    // still running.
    platform::runInBackground(deliverSignIn(state, reply));
    // Awaited without the guard, so the clean-up below runs whether or not the page still exists.
    // guard.check() then has to come before self is used.
    const std::optional<SignInResult> result = co_await reply;
    // The step is cleared for whoever signs in next, also once the page has closed.
    QObject::disconnect(listening);
    step.set(QString());
    guard.check();
    // A reply that ended without an answer leaves the folders as they were.
    if (!result)
        co_return;
    // Thrown again here, inside the step, so that a failed sign-in or a timeout reaches
    // m_operation as an exception, like a failure in the other steps.
    if (const auto *failure = std::get_if<std::exception_ptr>(&*result))
        std::rethrow_exception(*failure);
    // The account name is read after the sign-in and not captured before it, so that it is the
    // current one.
    self->m_flow.microsoftListed(std::get<FolderList>(*result), state->settings().msAccount);
}

QCoro::Task<bool> MailAccountPage::pickOutlook()
{
    return run(connecting, [](QPointer<MailAccountPage> self) { return listOutlook(std::move(self)); });
}

// Waits for Outlook's own folder dialog. Closing it without a choice is no failure: the path is
// then empty and outlookPicked just clears the status.
QCoro::Task<> MailAccountPage::listOutlook(QPointer<MailAccountPage> self)
{
    const platform::Guard guard(self);
    auto picking = mail::pickOutlookFolder();
    const std::optional<QString> path = co_await guard(std::move(picking));
    self->m_flow.outlookPicked(path);
}

QCoro::Task<> MailAccountPage::save()
{
    // The plan is made from the settings as they are stored at this moment, with only the
    // account's own values replaced.
    std::optional<MailSave> plan = m_flow.save(m_state.settings());
    // Nothing to save still has to give the caller a task, so this returns one that ends at once.
    // The lambda captures nothing, so its coroutine does not depend on the lambda object, which is
    // gone after the return.
    if (!plan)
        return []() -> QCoro::Task<> { co_return; }();
    return store(std::move(plan->password), std::move(plan->settings));
}

QCoro::Task<> MailAccountPage::removeSecond()
{
    // The password is present but empty, which is different from none: storeSettings skips the
    // password for none, but here it passes the empty text on to the second account.
    return store(QString(), MailAccountFlow::secondRemoved(m_state.settings()));
}

// Stores and then closes the page. It is a member coroutine that uses this after waiting, so the
// guard covers that wait. Password and settings are taken by value, as the caller's variables are
// gone before the store ends.
QCoro::Task<> MailAccountPage::store(std::optional<QString> password, app::Settings settings)
{
    const platform::Guard guard(this);
    app::AppState *state = &m_state;
    const bool second = m_flow.second();
    // The lambda copies what it needs and ignores the page pointer: storeSettings works on the
    // state alone, so it does not depend on the page staying open.
    auto storing = run(QStringLiteral("Αποθήκευση…"), [state, second, password, settings](QPointer<MailAccountPage>) {
        return storeSettings(state, second, password, settings);
    });
    const bool stored = co_await guard(std::move(storing));
    // A store that was not done leaves the page open with its entries, so the user can try again.
    if (!stored)
        co_return;
    if (PageStack *stack = PageStack::of(this))
        stack->pop(this);
}

// Writes the password first and the settings second. If the password cannot be stored, the
// exception ends the coroutine before saveSettings, so the settings do not start to name an
// account whose password was not kept.
QCoro::Task<> MailAccountPage::storeSettings(app::AppState *state, bool second, std::optional<QString> password,
                                             app::Settings settings)
{
    // None means that the chosen kind has no IMAP password, and the stored one is left alone.
    if (password) {
        auto storing = second ? state->setImap2Password(*password) : state->setImapPassword(*password);
        co_await std::move(storing);
    }
    auto saving = state->saveSettings(std::move(settings), true);
    co_await std::move(saving);
}

}  // namespace ui

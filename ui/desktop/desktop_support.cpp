/*
 * Shows the help menu's messages and dialogs over the desktop window and keeps the assistant panel
 * at its right edge. Plain messages go out through the callback given at construction, while the
 * report form and the remote help text are built here anew on each call. A report is a chain of
 * coroutines: the outer one hands the work to the shared operation m_reporting, and the inner one
 * waits for the form, has the application state make the report and then tells the outcome. The
 * assistant panel is made on demand and deletes itself when closed.
 */
#include "ui/desktop/desktop_support.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/lifetime_guard.h"
#include "ui/assist/assistant_page.h"
#include "ui/common/plain_label.h"
#include "ui/common/screen_slots.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/desktop/desktop_shell_rules_p.h"
#include "ui/order/order_dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int reportFieldWidth = 520;
constexpr int remoteHelpWidth = 560;
constexpr int assistantWidth = 520;
constexpr int assistantMargin = 24;

// Kept in Greek and translated at each use, because a constant at this scope is built at program
// start, before a language can have been chosen.
const QString reportTitle = QStringLiteral("Αναφορά προβλήματος");

// Without a session there is no address at all, not an empty one. The about text and the remote
// help line both receive that missing value as it is.
std::optional<QString> accountEmail(const app::AppState &state)
{
    if (!state.session())
        return std::nullopt;
    return state.session()->email;
}

// The weight is changed on a copy of the label's own font, so the family and size stay as they
// were.
QLabel *heading(QWidget *parent, const QString &greek)
{
    QLabel *label = plainLabel(parent, QStringLiteral("heading"));
    label->setText(app::i18n::tr(greek));
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Holds the assistant page at the right edge of the window and follows its size.
class AssistantPanel final : public QWidget {
public:
    // The panel is a child of the window but in none of its layouts, so it floats over the other
    // content and has to set its own geometry. The call to place at the end gives it its first
    // position, since the event filter acts only on later resizes.
    AssistantPanel(QWidget &window, app::AppState &state, DesktopSupport::Select select)
        : QWidget(&window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("assistantPanel"));
        setAttribute(Qt::WA_StyledBackground);
        // The id selector keeps the background and border on the panel itself; a bare rule would
        // also reach the widgets inside it.
        setStyleSheet(QStringLiteral("#assistantPanel{background:palette(window);border:1px solid palette(mid);"
                                     "border-radius:14px;}"));
        auto *close = new QPushButton(QStringLiteral("✕"), this);
        close->setObjectName(QStringLiteral("assistantClose"));
        close->setProperty("flat", true);
        setPlainToolTip(close, app::i18n::tr(QStringLiteral("Κλείσιμο")));
        // Closing deletes the panel rather than hiding it. The QPointer in DesktopSupport then
        // turns null, so the next request builds a new page. Deletion is deferred because the
        // signal comes from a child that is still running its own code.
        connect(close, &QPushButton::clicked, this, &QObject::deleteLater);
        auto *top = new QHBoxLayout;
        top->addStretch(1);
        top->addWidget(close);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 6, 8, 8);
        layout->addLayout(top);
        auto *page = new AssistantPage(state, std::move(select), this);
        connect(page, &AssistantPage::backPressed, this, &QObject::deleteLater);
        layout->addWidget(page, 1);
        window.installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window already has its new size when this event arrives, so place can read it
        // directly. Returning false lets the window handle the event as usual.
        if (watched == &m_window && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    void place()
    {
        // In a window of 1200 by 800 the panel gets x = 1200 - 24 - 520 = 656, y = 24, a width of
        // 520 and a height of 800 - 48 = 752.
        setGeometry(m_window.width() - assistantMargin - assistantWidth, assistantMargin, assistantWidth,
                    m_window.height() - 2 * assistantMargin);
    }

    QWidget &m_window;
};

}  // namespace

// The window is also the QObject parent, so this object is deleted along with it. The state is
// held by reference and has to outlive it.
DesktopSupport::DesktopSupport(QWidget &window, app::AppState &state, Select select, Info info)
    : QObject(&window)
    , m_window(window)
    , m_state(state)
    , m_select(std::move(select))
    , m_info(std::move(info))
{}

QCoro::Task<> DesktopSupport::about()
{
    // Not a coroutine itself: the text is put together at once and the message dialog's task is
    // passed straight to the caller.
    return m_info(app::i18n::tr(QStringLiteral("Σχετικά με το Brevanto")),
                  aboutLines(accountEmail(m_state), contactLines()).join(u'\n'));
}

QCoro::Task<> DesktopSupport::report()
{
    // The first function does the work; the second receives a UserError and shows it under the
    // same title as the form.
    auto reporting =
        m_reporting.run([this] { return describeAndReport(); },
                        [this](const base::UserError &error) {
                            return m_info(app::i18n::tr(reportTitle),
                                          app::i18n::trf(QStringLiteral("Δεν δημιουργήθηκε η αναφορά:\n{0}"),
                                                         app::shownMessage(error)));
                        });
    co_await std::move(reporting);
}

QCoro::Task<> DesktopSupport::describeAndReport()
{
    // The members are used again after each wait, and the window can go away in the meantime,
    // taking this object with it. Each await below therefore goes through this guard.
    const platform::Guard guard(this);
    auto *dialog = new WindowDialog(&m_window);
    dialog->setObjectName(QStringLiteral("reportDialog"));
    dialog->setTitle(app::i18n::tr(reportTitle));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel *label = plainLabel(content, QStringLiteral("reportLabel"));
    label->setText(app::i18n::tr(QStringLiteral("Περιγράψτε σύντομα τι συνέβη (προαιρετικό)")));
    auto *field = new QPlainTextEdit(content);
    field->setObjectName(QStringLiteral("reportDescription"));
    // Room for four lines of text plus 16 pixels; with a line spacing of 18 that is 4 * 18 + 16 =
    // 88.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 4 + 16);
    column->addWidget(label);
    column->addWidget(field);
    dialog->setContent(content);
    dialog->setContentWidth(reportFieldWidth);
    dialog->setInitialFocus(field);
    dialog->addButton(QStringLiteral("Άκυρο"), dialogNo);
    dialog->addButton(QStringLiteral("Δημιουργία αναφοράς"), dialogYes, true);
    // The text is copied on every edit, so once the dialog has answered it is read from the local
    // string and not from a field that may be gone. The string lives in the coroutine and so lasts
    // across the awaits.
    const QPointer<QPlainTextEdit> watched(field);
    QString description;
    QObject::connect(field, &QPlainTextEdit::textChanged, field,
                     [&description, watched] { description = watched->toPlainText(); });
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await guard(reply);
    // An empty answer also differs from dialogYes, so a dialog that ends without a choice makes no
    // report, just as the cancel button does.
    if (answer != dialogYes)
        co_return;
    // The description is optional: one of only spaces or line breaks is trimmed to an empty string
    // and the report is still made.
    QCoro::Task<app::ReportOutcome> making = m_state.reportProblem(description.trimmed());
    const app::ReportOutcome outcome = co_await guard(std::move(making));
    QCoro::Task<> telling = m_info(app::i18n::tr(reportTitle), reportMessage(outcome));
    co_await guard(std::move(telling));
}

void DesktopSupport::remoteHelp()
{
    auto *dialog = new WindowDialog(&m_window);
    dialog->setObjectName(QStringLiteral("remoteHelpDialog"));
    dialog->setTitle(app::i18n::tr(QStringLiteral("Ζητήστε βοήθεια")));
    dialog->setCardWidth(remoteHelpWidth);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const QStringList contacts = contactLines();
    // With no contact lines the heading and the spacing are left out too, so the dialog opens
    // directly with the steps.
    if (!contacts.isEmpty()) {
        column->addWidget(heading(content, QStringLiteral("Επικοινωνία")));
        QLabel *lines = plainLabel(content, QStringLiteral("remoteHelpContacts"));
        lines->setText(contacts.join(u'\n'));
        lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(lines);
        column->addSpacing(10);
    }
    column->addWidget(heading(content, QStringLiteral("Απομακρυσμένη βοήθεια")));
    QLabel *steps = plainLabel(content, QStringLiteral("remoteHelpSteps"));
    steps->setWordWrap(true);
    steps->setText(app::i18n::tr(QStringLiteral(
        "1.  Τηλεφωνήστε στον προμηθευτή και πατήστε «Άνοιγμα Γρήγορης Βοήθειας».\n2.  Ο τεχνικός θα σας πει έναν "
        "κωδικό 6 χαρακτήρων: γράψτε τον στο «Κωδικός από τον βοηθό».\n3.  Πατήστε «Να επιτρέπεται» για να δει την "
        "οθόνη σας. Μπορείτε να διακόψετε όποτε θέλετε.")));
    column->addWidget(steps);
    QLabel *id = plainLabel(content, QStringLiteral("remoteHelpId"));
    id->setText(remoteHelpIdLine(accountEmail(m_state)));
    id->setEnabled(false);
    column->addWidget(id);
    // Quick Assist starts beside the dialog, which stays for its steps. Where
    // the system has none, the dialog says so under the button.
    auto *quickAssist = new QPushButton(app::i18n::tr(QStringLiteral("Άνοιγμα Γρήγορης Βοήθειας")), content);
    quickAssist->setObjectName(QStringLiteral("quickAssist"));
    tipped(QStringLiteral("Άνοιγμα Γρήγορης Βοήθειας"), quickAssist);
    QLabel *status = plainLabel(content, QStringLiteral("quickAssistStatus"));
    status->setWordWrap(true);
    status->hide();
    // A failure must not leave the slot, as Qt does not support exceptions passing through its
    // event loop, so it is shown in the status label. That label is also the connection's context,
    // which ends the connection when the label is destroyed.
    connect(quickAssist, &QPushButton::clicked, status, [this, status] {
        try {
            m_state.openQuickAssist();
        } catch (const std::exception &failure) {
            status->setText(QStringLiteral("✖ ") + app::shownMessage(failure));
            status->show();
        }
    });
    column->addWidget(quickAssist, 0, Qt::AlignLeft);
    column->addWidget(status);
    dialog->setContent(content);
    dialog->addButton(QStringLiteral("Κλείσιμο"), dialogNo, true);
    // The reply is not awaited: closing this dialog leaves nothing to act on.
    dialog->open();
}

void DesktopSupport::assistant()
{
    if (!m_state.settings().aiAssistant) {
        // The help slot may be unset, in which case the request does nothing. Either way the panel
        // is not created while the setting is off.
        if (screenSlots().orderHelp)
            screenSlots().orderHelp(
                &m_window, m_state,
                app::i18n::tr(QStringLiteral("Ο Βοηθός AI δεν είναι ενεργός (⚙ Ρυθμίσεις → AI). Μέχρι τότε απαντώ σε "
                                             "ερωτήσεις για τη χρήση της εφαρμογής.")));
        return;
    }
    // The callback is copied, not moved, because a panel built after this one is closed needs it
    // again.
    if (!m_assistant)
        m_assistant = new AssistantPanel(m_window, m_state, m_select);
    // A child added to a window that is already visible starts hidden, so it has to be shown.
    // Raising it puts it above its sibling widgets.
    m_assistant->show();
    m_assistant->raise();
}

}  // namespace ui

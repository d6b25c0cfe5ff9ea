/*
 * Takes an address and a key from a form, stores them and then tests the connection. save turns
 * the typed texts into a RelaySave plan and hands it to storeRelay, which works in a fixed order:
 * key, address, check. The steps are not undone, so when the check fails, the key and address stay
 * stored. m_operation supplies the busy state and m_task the message, and refresh puts both on
 * screen.
 */
#include "ui/settings/relay_page.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/tooltips.h"
#include "ui/settings/relay_save_p.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString saveLabel = QStringLiteral("Αποθήκευση και έλεγχος");

// Stores the address and key, then asks the relay itself.
QCoro::Task<> storeRelay(app::AppState *state, RelaySave plan)
{
    // No value leaves the stored key alone. An empty text is still a value and is passed on;
    // relaySaveOf gives it when the address is blank.
    if (plan.key) {
        auto storing = state->setRelayKey(*plan.key);
        co_await std::move(storing);
    }
    // The settings are copied after the key is stored, not before, so a change made during that
    // wait is not overwritten. Only the address differs in the copy.
    app::Settings settings = state->settings();
    settings.relayUrl = plan.url;
    auto saving = state->saveSettings(std::move(settings), true);
    co_await std::move(saving);
    // The refresh after the save does not tell whether the relay took the
    // key (demo mode and a failing mail account hide it), so the relay is
    // asked itself, with the key now stored.
    if (!plan.url.isEmpty()) {
        auto checking = state->testRelay(plan.url, QString());
        co_await std::move(checking);
    }
}

}  // namespace

// The stored address is filled in once, here. The key field starts empty even when a key is
// stored; its hint says that blank keeps it.
RelayPage::RelayPage(app::AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    const CardPage frame = cardPage(this, QStringLiteral("relay"));
    m_title = frame.title;
    m_back = frame.back;
    QFrame *card = frame.card;
    QVBoxLayout *body = frame.body;
    m_intro = plainLabel(card, QStringLiteral("relayIntro"));
    m_intro->setWordWrap(true);
    m_url = formField(card, QStringLiteral("relayUrl"));
    m_url.edit->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    m_url.edit->setText(state.settings().relayUrl);
    m_key = formField(card, QStringLiteral("relayKey"), true);
    m_save = labelledButton(card, QStringLiteral("relaySave"), saveLabel, true);
    m_progress = busyBar(card, QStringLiteral("relayProgress"));
    m_status = statusLine(card, QStringLiteral("relayStatus"));
    body->addWidget(m_intro);
    body->addWidget(m_url.box);
    body->addWidget(m_key.box);
    body->addWidget(m_save, 0, Qt::AlignLeft);
    body->addWidget(m_progress);
    body->addWidget(m_status);

    connect(m_save, &QPushButton::clicked, this, [this] { platform::runInBackground(save()); });
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &RelayPage::refresh);
    refresh();
}

// When no page stack holds the context, no page is created and nothing happens.
void RelayPage::open(QWidget *context, app::AppState &state)
{
    if (PageStack *stack = PageStack::of(context))
        stack->push(new RelayPage(state));
}

// Runs on a language change as well as for the operation's state, so it sets texts, the button and
// the bar but never the contents of the two fields.
void RelayPage::refresh()
{
    m_title->setText(QStringLiteral("Viber / WhatsApp"));
    setPlainToolTip(m_back, app::i18n::tr(QStringLiteral("Πίσω")));
    m_intro->setText(app::i18n::tr(
        QStringLiteral("Οι παραγγελίες που στέλνουν οι πελάτες στο WhatsApp Business ή στο Viber της εταιρείας "
                       "φαίνονται μόνες τους στη λίστα, σαν email. Διεύθυνση και κλειδί δίνει ο προμηθευτής (τα ίδια "
                       "με τον υπολογιστή).\n\nΧωρίς σύνδεση: στο Viber πατήστε παρατεταμένα ένα μήνυμα → Κοινοποίηση "
                       "→ Brevanto.")));
    setFieldTexts(m_url, QStringLiteral("Διεύθυνση υπηρεσίας"));
    m_url.edit->setPlaceholderText(QStringLiteral("https://relay.example.gr/εταιρεία"));
    setFieldTexts(m_key, QStringLiteral("Κλειδί"), QStringLiteral("Αφήστε κενό για να μείνει το αποθηκευμένο"));
    relabel(m_save);
    m_save->setEnabled(!m_operation.busy());
    m_progress->setVisible(m_operation.busy());
    showStatus(m_status, m_task.text());
}

QCoro::Task<> RelayPage::save()
{
    const platform::Guard guard(this);
    app::AppState *state = &m_state;
    // The fields are read once, before the operation starts, so typing during the save changes
    // nothing. An address of spaces only becomes an empty one and turns the save into a removal,
    // whatever the key field holds.
    const RelaySave plan = relaySaveOf(m_url.edit->text(), m_key.edit->text());
    auto saving = m_operation.run(
        [this, state, plan] {
            // The message is set inside the operation and needs its own refresh to appear before
            // the first wait.
            m_task.show(QStringLiteral("Έλεγχος…"));
            refresh();
            return storeRelay(state, plan);
        },
        m_task.failure());
    // On false the message is left to the failure handler passed above, and no success text may
    // replace it.
    const bool saved = co_await guard(std::move(saving));
    if (!saved)
        co_return;
    if (plan.url.isEmpty())
        m_task.show(QStringLiteral("Αφαιρέθηκε."));
    else
        m_task.succeeded(QStringLiteral("Συνδέθηκε. Τα μηνύματα φαίνονται στη λίστα με τα email."));
    // The success text is set after the operation has ended, so it has to be drawn here.
    refresh();
}

}  // namespace ui

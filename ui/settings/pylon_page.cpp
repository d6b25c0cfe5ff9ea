/*
 * Builds the settings page once and from then on only redraws it from PylonPageState. Edits and
 * clicks go to that object through its setters and tasks; its changed signal leads back to
 * refresh(), which sets texts, visibility and enabled state anew. The contents of the input fields
 * are filled in the constructor alone, so a redraw never disturbs what is being typed. A change of
 * language takes the same way through refresh().
 */
#include "ui/settings/pylon_page.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/form_field.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/secret_field.h"
#include "ui/common/theme.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/settings/pylon_page_state.h"
#include "ui/settings/relay_card.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString downloadTip = QStringLiteral("Είδη και πελάτες κατευθείαν από το Pylon, αντί για Excel");

}  // namespace

// The page state is a child of this widget and is deleted with it. It keeps a reference to the
// AppState, which must therefore outlive the page.
PylonPage::PylonPage(app::AppState &state, QWidget *parent) : QWidget(parent), m_page(new PylonPageState(state, this))
{
    setObjectName(QStringLiteral("pylonPage"));
    const SettingsPageFrame frame = settingsPageFrame(this, QStringLiteral("pylonPage"));
    m_back = frame.bar.back;
    m_title = frame.bar.title;
    QWidget *content = frame.content;
    QVBoxLayout *column = frame.column;
    m_intro = mutedLabel(content, QStringLiteral("pylonIntro"));
    m_intro->setWordWrap(true);
    const TwoWaySwitch mode = twoWaySwitch(content, QStringLiteral("pylonMode"));
    m_api = mode.first;
    m_relay = mode.second;
    m_relayText = plainLabel(content, QStringLiteral("pylonRelayText"));
    m_relayText->setWordWrap(true);
    // Made once for the page's life: it holds a one-time password.
    m_card = new RelayCard(state, content);

    column->addWidget(m_intro);
    column->addWidget(mode.widget, 0, Qt::AlignLeft);
    column->addWidget(m_relayText);
    column->addWidget(m_card);
    // A row is made for every field, whichever mode is on. refresh() only hides the ones not
    // needed, so switching modes back and forth loses no text.
    for (const PylonPageState::Field &field : PylonPageState::fields()) {
        auto *edit = new QLineEdit;
        edit->setObjectName(field.key);
        edit->setText(m_page->field(field.key));
        QLabel *label = plainLabel(content, QStringLiteral("pylonFieldLabel"));
        QWidget *row = stackedGroup(content, {label, edit});
        column->addWidget(row);
        m_rows.insert(field.key, {row, label, edit});
        // textEdited comes from typing and not from setText(), so filling a field is not reported
        // as an edit.
        connect(edit, &QLineEdit::textEdited, this,
                [this, key = field.key](const QString &text) { m_page->setField(key, text); });
        // The password is placed right below its user name. It is not in the table of fields
        // because it is stored apart from the map.
        if (field.key == u"pylon_user") {
            m_password = secretField(nullptr, QStringLiteral("pylonPassword"));
            // Keeps the on-screen keyboard from capitalising the first letter, suggesting words or
            // remembering the password.
            m_password->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
            m_passwordLabel = plainLabel(content, QStringLiteral("pylonPasswordLabel"));
            m_passwordHelp = mutedLabel(content, QStringLiteral("pylonPasswordHelp"), true);
            m_passwordRow = stackedGroup(content, {m_passwordLabel, m_password, m_passwordHelp});
            column->addWidget(m_passwordRow);
            connect(m_password, &QLineEdit::textEdited, this,
                    [this](const QString &text) { m_page->setPassword(text); });
        }
    }
    m_boxes = new SettingSwitch(content, QStringLiteral("pylonBoxes"));
    // Set before toggled is connected further down, so the initial value does not come back as a
    // change.
    m_boxes->box()->setChecked(m_page->boxes());
    column->addWidget(m_boxes);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_test = labelledButton(content, QStringLiteral("pylonTest"), QStringLiteral("Έλεγχος σύνδεσης"));
    m_save = labelledButton(content, QStringLiteral("pylonSave"), QStringLiteral("Αποθήκευση"), true);
    buttons->addWidget(m_test);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_download = new QPushButton(content);
    m_download->setObjectName(QStringLiteral("pylonDownload"));
    column->addWidget(m_download, 0, Qt::AlignLeft);
    m_progress = busyBar(content, QStringLiteral("pylonProgress"));
    m_status = statusLine(content, QStringLiteral("pylonStatus"));
    column->addWidget(m_progress);
    column->addWidget(m_status);
    column->addStretch(1);

    // clicked and not toggled: the setChecked() in refresh() emits no clicked, so a redraw is not
    // taken for a choice of the user.
    connect(m_api, &QPushButton::clicked, this, [this] { m_page->setBridge(false); });
    connect(m_relay, &QPushButton::clicked, this, [this] { m_page->setBridge(true); });
    connect(m_boxes->box(), &QCheckBox::toggled, this, [this](bool on) { m_page->setBoxes(on); });
    connect(m_test, &QPushButton::clicked, this, [this] { platform::runInBackground(m_page->test()); });
    connect(m_save, &QPushButton::clicked, this, [this] { platform::runInBackground(save()); });
    connect(m_download, &QPushButton::clicked, this, [this] { platform::runInBackground(m_page->download()); });
    connect(m_page, &PylonPageState::changed, this, &PylonPage::refresh);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &PylonPage::refresh);
    // Gives the widgets their texts and visibility at once. The task started next finds out
    // whether a password is stored, and its changed signal redraws the page when the answer is
    // there.
    refresh();
    platform::runInBackground(m_page->open());
}

void PylonPage::open(QWidget *context, app::AppState &state)
{
    // The page is created only when a stack is found; without one, nothing opens and nothing is
    // left over.
    if (PageStack *stack = PageStack::of(context))
        stack->push(new PylonPage(state));
}

void PylonPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icon is drawn in a colour taken from the palette, so it must be drawn again when the
    // palette changes.
    if (event->type() == QEvent::PaletteChange)
        m_download->setIcon(lineIcon(LineIcon::download, colorScheme(brightnessOf(palette())).primary));
}

// Closes the page only when the page state reports a successful save. Otherwise it stays open with
// the typed values, and the status line can be read.
QCoro::Task<> PylonPage::save()
{
    // The code after the wait uses this page, so the wait goes through a guard bound to it.
    const platform::Guard guard(this);
    QCoro::Task<bool> saving = m_page->save();
    const bool saved = co_await guard(std::move(saving));
    if (!saved)
        co_return;
    if (PageStack *stack = PageStack::of(this))
        stack->pop(this);
}

// Sets everything anew from the page state and may run at any time and any number of times. It
// changes no setting itself.
void PylonPage::refresh()
{
    using app::i18n::tr;
    const PylonPageState &page = *m_page;
    const bool bridge = page.bridge();
    m_title->setText(QStringLiteral("Pylon"));
    m_back->setText(QStringLiteral("‹ ") + tr(QStringLiteral("Πίσω")));
    // Leaving waits for the step that runs.
    m_back->setEnabled(!page.busy());
    m_intro->setText(tr(QStringLiteral(
        "Τα στοιχεία βγαίνουν από το Pylon: Οργάνωση → Για Προχωρημένους → Συνδεσιμότητα → API → Παράμετροι. Ο "
        "πελάτης βρίσκεται στο Pylon από το ΑΦΜ του (στήλη ΑΦΜ στο Excel πελατών).")));
    m_api->setText(QStringLiteral("Connectivity API"));
    m_relay->setText(tr(QStringLiteral("Σενάρια βάσης")));
    (bridge ? m_relay : m_api)->setChecked(true);
    m_relayText->setText(tr(QStringLiteral(
        "Η παραγγελία πηγαίνει στη βάση της Kolvex για την εταιρεία σας και το Pylon τη διαβάζει μόνο του (σενάριο "
        "συνδεσιμότητας και Χρονοπρογραμματιστής). Ο πελάτης βρίσκεται από τον κωδικό του.")));
    // The card is hidden, not deleted, so what it holds survives a change of mode.
    m_relayText->setVisible(bridge);
    m_card->setVisible(bridge);
    for (const PylonPageState::Field &field : PylonPageState::fields()) {
        const FieldRow &row = m_rows.value(field.key);
        row.label->setText(tr(field.label));
        row.edit->setPlaceholderText(field.hint.isEmpty() ? QString() : tr(field.hint));
        // The relay needs three of the twelve rows: pylon_series stays visible in both modes,
        // pylon_url only with the direct API.
        row.row->setVisible(!bridge || PylonPageState::inRelay(field.key));
    }
    m_passwordRow->setVisible(!bridge);
    m_passwordLabel->setText(tr(QStringLiteral("Κωδικός API")));
    m_passwordHelp->setText(tr(QStringLiteral("Αποθηκευμένος: αφήστε κενό για να μείνει ίδιος")));
    // The hint that an empty field keeps the password is true only when one is stored; store()
    // skips an empty password.
    m_passwordHelp->setVisible(page.passwordStored());
    m_boxes->setTexts(tr(QStringLiteral("Η 1η μονάδα μέτρησης στο Pylon είναι το κιβώτιο")),
                      tr(QStringLiteral("Αλλιώς τεμάχια (το συνηθισμένο)")));
    relabel(m_test);
    relabel(m_save);
    m_download->setText(tr(QStringLiteral("Λήψη ειδών και πελατών")));
    m_download->setIcon(lineIcon(LineIcon::download, colorScheme(brightnessOf(palette())).primary));
    tipped(downloadTip, m_download);
    // The check and the download are offered for the direct API only; the save remains in both
    // modes.
    m_test->setVisible(!bridge);
    m_download->setVisible(!bridge);
    // Disabled while a step runs, so that no second one is started from these buttons.
    for (QPushButton *button : {m_test, m_save, m_download})
        button->setEnabled(!page.busy());
    m_progress->setVisible(page.busy());
    showStatus(m_status, page.status());
}

}  // namespace ui

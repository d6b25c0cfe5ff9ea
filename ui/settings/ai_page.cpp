/*
 * Shows the AI settings as a thin view over AiPageState, which holds the chosen provider, the
 * typed key, the status and the busy state. User input goes to that object, mostly as background
 * coroutines, and its changed signal brings the result back through refresh, which writes the
 * whole state into the widgets. Signals that only the user can cause, and blockers around the
 * provider box, keep these writes from coming back as new input. fillProviders empties the
 * selection, so a refresh has to follow it.
 */
#include "ui/settings/ai_page.h"

#include "ai/local_ai.h"
#include "ai/providers.h"
#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "ui/common/form_field.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/secret_field.h"
#include "ui/settings/ai_page_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

// Returns the same label, so that it can wrap the creating call in one expression.
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

}  // namespace

AiPage::AiPage(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_page(new AiPageState(state, this))
{
    setObjectName(QStringLiteral("aiPage"));
    const SettingsPageFrame frame = settingsPageFrame(this, QStringLiteral("aiPage"));
    m_back = frame.bar.back;
    m_title = frame.bar.title;
    QWidget *content = frame.content;
    QVBoxLayout *column = frame.column;
    m_intro = wrapped(mutedLabel(content, QStringLiteral("aiPageIntro")));
    m_providerLabel = plainLabel(content, QStringLiteral("aiProviderLabel"));
    m_provider = new QComboBox(content);
    m_provider->setObjectName(QStringLiteral("aiProvider"));
    m_localText = wrapped(plainLabel(content, QStringLiteral("aiLocalText")));
    m_keyLabel = plainLabel(content, QStringLiteral("aiKeyLabel"));
    m_key = secretField(content, QStringLiteral("aiKey"));
    m_keyHint = wrapped(mutedLabel(content, QStringLiteral("aiKeyHint"), true));
    m_check = labelledButton(content, QStringLiteral("aiCheck"), QStringLiteral("Έλεγχος κλειδιού"), true);
    m_check->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_progress = busyBar(content, QStringLiteral("aiProgress"));
    m_status = statusLine(content, QStringLiteral("aiStatus"));
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    m_ocr = new SettingSwitch(content, QStringLiteral("aiOcr"));
    m_assistant = new SettingSwitch(content, QStringLiteral("aiAssistant"));
    m_note = wrapped(mutedLabel(content, QStringLiteral("aiNote"), true));

    column->addWidget(m_intro);
    column->addSpacing(4);
    column->addWidget(stackedGroup(content, {m_providerLabel, m_provider}));
    column->addWidget(m_localText);
    // Label, field and hint share one group, so refresh can hide the whole key part at once for
    // the local provider.
    m_keyGroup = stackedGroup(content, {m_keyLabel, m_key, m_keyHint});
    column->addWidget(m_keyGroup);
    column->addWidget(m_check, 0, Qt::AlignLeft);
    column->addWidget(m_progress);
    column->addWidget(m_status);
    column->addWidget(divider);
    column->addWidget(m_ocr);
    column->addWidget(m_assistant);
    column->addSpacing(8);
    column->addWidget(m_note);
    column->addStretch(1);

    // activated fires only when the user picks an entry, so setting the index in refresh does not
    // count as a choice. The id comes from the item's data because the visible name depends on the
    // language.
    connect(m_provider, &QComboBox::activated, this,
            [this](int index) { platform::runInBackground(m_page->choose(m_provider->itemData(index).toString())); });
    // textEdited, unlike textChanged, stays silent when refresh calls setText, so text set by the
    // program does not return as typed text.
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString &text) { m_page->setKeyText(text); });
    // Going through click() keeps Enter under the button's rule: a disabled button ignores it
    // while a check runs.
    connect(m_key, &QLineEdit::returnPressed, m_check, &QPushButton::click);
    connect(m_check, &QPushButton::clicked, this, [this] { platform::runInBackground(m_page->check()); });
    // The box has already flipped itself when this runs, but setFeature may refuse, for example
    // when no key has been checked yet. The refresh then puts the box back to the saved setting,
    // even if no changed signal came.
    connect(m_ocr->box(), &QCheckBox::clicked, this, [this](bool on) {
        platform::runInBackground(m_page->setFeature(AiPageState::Feature::photoReading, on));
        refresh();
    });
    connect(m_assistant->box(), &QCheckBox::clicked, this, [this](bool on) {
        platform::runInBackground(m_page->setFeature(AiPageState::Feature::assistant, on));
        refresh();
    });
    connect(m_page, &AiPageState::changed, this, &AiPage::refresh);
    connect(&state, &app::AppState::changed, this, &AiPage::refresh);
    // The provider names are stored in the box as translated text, so a new language needs them
    // filled in again before the refresh.
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, [this] {
        fillProviders();
        refresh();
    });
    // The box needs its entries before refresh can select one. load comes last, as it reports
    // through changed once the stored key has been read.
    fillProviders();
    refresh();
    platform::runInBackground(m_page->load());
}

// Without a stack around the context no page is created and nothing happens.
void AiPage::open(QWidget *context, app::AppState &state)
{
    if (PageStack *stack = PageStack::of(context))
        stack->push(new AiPage(state));
}

void AiPage::fillProviders()
{
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // silent.
    const QSignalBlocker quiet(m_provider);
    m_provider->clear();
    for (const QString &id : m_page->providers())
        m_provider->addItem(app::i18n::tr(ai::providerName(id)), id);
}

// Can run at any time, also while the user types, so it must not disturb the key field or start a
// save.
void AiPage::refresh()
{
    using app::i18n::tr;
    const AiPageState &page = *m_page;
    const bool local = page.local();
    m_title->setText(m_state.isDesktop() ? QStringLiteral("AI") : tr(QStringLiteral("AI στο internet")));
    m_back->setText(QStringLiteral("‹ ") + tr(QStringLiteral("Πίσω")));
    // Leaving waits for the step that runs.
    m_back->setEnabled(!page.busy());
    m_intro->setText(tr(QStringLiteral(
        "Οι φωτογραφίες παραγγελιών και ο βοηθός δουλεύουν με AI στο internet, με κλειδί API της εταιρείας (χρέωση "
        "από τον πάροχο, ανάλογα με τη χρήση). Στέλνεται μόνο ό,τι χρειάζεται: η εικόνα, ή τα στοιχεία μιας "
        "ερώτησης. Για το κλειδί απευθυνθείτε στον προμηθευτή της εφαρμογής.")));
    m_providerLabel->setText(tr(QStringLiteral("Πάροχος AI")));
    {
        const QSignalBlocker quiet(m_provider);
        // An id that is not in the list gives -1, which leaves the box with nothing selected.
        m_provider->setCurrentIndex(m_provider->findData(page.provider()));
    }
    m_provider->setEnabled(!page.busy());

    m_localText->setVisible(local);
    m_localText->setText(app::i18n::trf(
        QStringLiteral("Το Ollama (") + ai::ollamaSite
            + QStringLiteral(") τρέχει τα μοντέλα στον ίδιο τον υπολογιστή: τίποτα δεν φεύγει στο internet και δεν "
                             "χρειάζεται κλειδί. Θέλει υπολογιστή με τουλάχιστον 16 GB μνήμη. Μετά την εγκατάσταση: "
                             "ollama pull {0} και ollama pull {1}."),
        ai::visionModel, ai::assistantModel));
    m_keyGroup->setVisible(!local);
    m_keyLabel->setText(tr(QStringLiteral("Κλειδί API")));
    // Each keystroke is already in keyText when a refresh comes. Setting the same text again would
    // move the cursor to the end, so only a real difference is written, such as the key cleared
    // after a successful check.
    if (m_key->text() != page.keyText())
        m_key->setText(page.keyText());
    m_key->setEnabled(!page.busy());
    QString keyHint = tr(QStringLiteral("Αποθηκευμένο (αφήστε κενό για να μείνει ίδιο)"));
    // Until the provider is ready, the hint tells where its key comes from instead of saying that
    // one is stored.
    if (!page.ready())
        for (const ai::AiProvider &provider : ai::aiProviders())
            if (provider.id == page.provider())
                keyHint = app::i18n::trf(QStringLiteral("Από {0}"), provider.keyHint);
    m_keyHint->setText(keyHint);

    // The Greek source text depends on the provider, so it is replaced first and relabel then
    // shows it in the current language.
    m_check->setProperty("greekLabel",
                         local ? QStringLiteral("Έλεγχος τοπικού AI") : QStringLiteral("Έλεγχος κλειδιού"));
    relabel(m_check);
    m_check->setEnabled(!page.busy());
    m_progress->setVisible(page.busy());
    showStatus(m_status, page.status());

    m_ocr->setTexts(tr(QStringLiteral("Ανάγνωση φωτογραφιών")),
                    tr(QStringLiteral("Χειρόγραφες/τυπωμένες παραγγελίες, σαρωμένα PDF, φωτογραφίες από Viber")));
    // setChecked does not emit clicked, so showing the saved value does not save it again.
    m_ocr->box()->setChecked(page.feature(AiPageState::Feature::photoReading));
    m_assistant->setTexts(tr(QStringLiteral("Βοηθός AI")),
                          tr(QStringLiteral("Συνομιλία για την παραγγελία, τα είδη και τα email")));
    m_assistant->box()->setChecked(page.feature(AiPageState::Feature::assistant));
    for (SettingSwitch *feature : {m_ocr, m_assistant})
        feature->setEnabled(!page.busy());
    m_note->setText(
        tr(QStringLiteral("Το κλειδί φυλάσσεται κρυπτογραφημένο στο κινητό. Μην το στέλνετε με μηνύματα.")));
}

}  // namespace ui

/*
 * Shows the language row and stores a new choice as soon as it is made. The combo box never acts
 * as the source of truth: refresh sets it from the stored setting whenever AppState reports a
 * change, and a failed store asks for the same notice to put the old language back.
 */
#include "ui/settings/language_picker.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "ui/common/snack_host.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace ui {

LanguagePicker::LanguagePicker(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_title(new QLabel(this))
    , m_choice(new QComboBox(this))
{
    setObjectName(QStringLiteral("languagePicker"));
    m_title->setObjectName(QStringLiteral("languageTitle"));
    auto *icon = new QLabel(QStringLiteral("🌐"), this);
    icon->setObjectName(QStringLiteral("languageIcon"));
    m_choice->setObjectName(QStringLiteral("languageChoice"));
    // The names read the same in both languages.
    m_choice->addItem(QStringLiteral("Ελληνικά"), QStringLiteral("el"));
    m_choice->addItem(QStringLiteral("English"), QStringLiteral("en"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(icon);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_choice);
    connect(&m_state, &app::AppState::changed, this, &LanguagePicker::refresh);
    // activated is emitted for a user's choice and not for setCurrentIndex, so refresh cannot
    // start a switch.
    connect(m_choice, &QComboBox::activated, this, &LanguagePicker::choose);
    refresh();
}

QString LanguagePicker::shownLanguage(const QString &setting)
{
    return setting == QStringLiteral("en") ? QStringLiteral("en") : QStringLiteral("el");
}

void LanguagePicker::refresh()
{
    m_title->setText(app::i18n::tr(QStringLiteral("Γλώσσα εφαρμογής")));
    // Holds back the combo box's signals until refresh returns, while the index is set from the
    // settings.
    const QSignalBlocker quiet(m_choice);
    m_choice->setCurrentIndex(m_choice->findData(shownLanguage(m_state.settings().language)));
}

void LanguagePicker::choose(int index)
{
    const QString language = m_choice->itemData(index).toString();
    // A stored language of neither kind shows as Greek: choosing Greek changes nothing.
    if (language == shownLanguage(m_state.settings().language))
        return;
    // choose returns before the language is stored.
    platform::runInBackground(switchTo(language));
}

QCoro::Task<> LanguagePicker::switchTo(QString language)
{
    // The storing lambda captures the state pointer and its own copy of the language, so it needs
    // no member of the picker. The failure handler does use this, for the notice and for notify.
    app::AppState *state = &m_state;
    auto switching =
        m_switch.run([state, language] { return state->setLanguage(language); },
                     [this](const base::UserError &) {
                         showSnack(this, app::i18n::tr(QStringLiteral("Η γλώσσα δεν αποθηκεύτηκε. Δοκιμάστε ξανά.")));
                         // The notice shows the stored language again.
                         m_state.notify();
                     });
    co_await std::move(switching);
}

}  // namespace ui

#include "ui/settings/desktop_settings.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "app/system/export_files.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/file_choice.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/screen_slots.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/settings/settings_save.h"
#include "ui/settings/settings_sections_p.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace ui {

namespace {

constexpr int maxDialogWidth = 1000;
constexpr int windowMarginX = 40;
constexpr int windowMarginY = 24;

using SectionMaker = SettingsSection *(*)(SettingsContext &);
constexpr std::array<SectionMaker, 11> sectionMakers{&languageSection,   &filesSection,  &emailSection,  &relaySection,
                                                     &aiSection,         &exportSection, &officeSection, &backupSection,
                                                     &appearanceSection, &pylonSection,  &aboutSection};

class DesktopSettings final : public QWidget {
public:
    DesktopSettings(WindowDialog *dialog, app::AppState &state, QWidget *parent);

    // The section's top at the top of the list; an unknown id leaves the list where it is.
    void goTo(const QString &id);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Texts that wrap once the scroll bar takes its width move the sections;
    // the one gone to stays at the top until the clerk scrolls or works.
    void keepSectionShown();
    // A busy action disables the button that started it, and Qt would pass
    // the focus on to the next control, scrolling the list to it: the dialog
    // holds the focus meanwhile and gives it back when the action ends.
    void holdFocusWhileBusy();
    void refresh();
    QCoro::Task<> save();
    // Closing without saving waits while a save runs: its end closes the
    // dialog, or shows why it failed.
    void closeUnsaved();

    WindowDialog *m_dialog;
    app::AppState &m_state;
    SettingsContext *m_context;
    QLabel *m_title;
    QPushButton *m_close;
    QProgressBar *m_progress;
    QScrollArea *m_list;
    QList<SettingsSection *> m_sections;
    QLabel *m_saveStatus;
    QPushButton *m_save;
    QPushButton *m_cancel;
    bool m_saving = false;
    QString m_saveFailure;
    QPointer<SettingsSection> m_shownSection;
    QPointer<QWidget> m_heldFocus;
};

DesktopSettings::DesktopSettings(WindowDialog *dialog, app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_dialog(dialog)
    , m_state(state)
    , m_context(new SettingsContext(state, hostFileDialogs(), this))
    , m_title(plainLabel(this, QStringLiteral("settingsTitle")))
    , m_close(new QPushButton(QStringLiteral("✕"), this))
    , m_progress(new QProgressBar(this))
    , m_list(new QScrollArea(this))
    , m_saveStatus(plainLabel(this, QStringLiteral("saveStatus")))
    , m_save(labelledButton(this, QStringLiteral("settingsSave"), QStringLiteral("Αποθήκευση"), true))
    , m_cancel(labelledButton(this, QStringLiteral("settingsCancel"), QStringLiteral("Άκυρο")))
{
    setObjectName(QStringLiteral("desktopSettings"));
    // Ahead of the sections, which disable their buttons on the same notice.
    connect(m_context, &SettingsContext::refreshed, this, &DesktopSettings::holdFocusWhileBusy);
    m_title->setProperty("role", QStringLiteral("title"));
    m_close->setObjectName(QStringLiteral("settingsClose"));
    m_close->setProperty("flat", true);
    m_progress->setObjectName(QStringLiteral("settingsProgress"));
    m_progress->setProperty("thin", true);
    m_progress->setFixedHeight(2);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_saveStatus->setProperty("tone", QStringLiteral("error"));
    m_saveStatus->setWordWrap(true);

    auto *content = new QWidget(m_list);
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 12, 12);
    sections->setSpacing(6);
    for (const SectionMaker make : sectionMakers) {
        if (SettingsSection *section = make(*m_context)) {
            section->setParent(content);
            sections->addWidget(section);
            m_sections.append(section);
        }
    }
    sections->addStretch(1);
    m_list->setObjectName(QStringLiteral("settingsList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidgetResizable(true);
    m_list->setWidget(content);
    // The card shows through the list; the scroll bar keeps its own look.
    m_list->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto *titleBar = new QHBoxLayout;
    titleBar->addWidget(m_title, 1);
    titleBar->addWidget(m_close);
    auto *bottomBar = new QHBoxLayout;
    bottomBar->setSpacing(8);
    bottomBar->addWidget(m_saveStatus, 1);
    bottomBar->addStretch(1);
    bottomBar->addWidget(m_save);
    bottomBar->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(titleBar);
    layout->addWidget(m_progress);
    layout->addWidget(m_list, 1);
    layout->addWidget(settingsDivider(this));
    layout->addLayout(bottomBar);

    QScrollBar *scroll = m_list->verticalScrollBar();
    connect(scroll, &QScrollBar::rangeChanged, this, &DesktopSettings::keepSectionShown);
    connect(scroll, &QScrollBar::actionTriggered, this, [this] { m_shownSection.clear(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now != this && isAncestorOf(now))
            m_shownSection.clear();
    });
    connect(m_close, &QPushButton::clicked, this, &DesktopSettings::closeUnsaved);
    connect(m_cancel, &QPushButton::clicked, this, &DesktopSettings::closeUnsaved);
    connect(m_save, &QPushButton::clicked, this, [this] { platform::runInBackground(save()); });
    connect(m_context, &SettingsContext::refreshed, this, &DesktopSettings::refresh);
    connect(&m_state, &app::AppState::changed, m_context, &SettingsContext::refresh);
    m_context->refresh();
}

void DesktopSettings::holdFocusWhileBusy()
{
    QWidget *focused = QApplication::focusWidget();
    if (!m_context->busy() || m_heldFocus || !focused || focused == this || !isAncestorOf(focused))
        return;
    m_heldFocus = focused;
    setFocus(Qt::OtherFocusReason);
}

void DesktopSettings::refresh()
{
    if (!m_context->busy() && m_heldFocus) {
        if (m_heldFocus->isEnabled() && m_heldFocus->isVisible())
            m_heldFocus->setFocus(Qt::OtherFocusReason);
        m_heldFocus.clear();
    }
    m_title->setText(app::i18n::tr(QStringLiteral("Ρυθμίσεις")));
    setPlainToolTip(m_close, app::i18n::tr(QStringLiteral("Κλείσιμο")));
    relabel(m_save);
    relabel(m_cancel);
    m_progress->setVisible(m_context->busy() && !m_context->choosing());
    m_save->setEnabled(!m_context->busy());
    m_cancel->setEnabled(!m_saving);
    m_close->setEnabled(!m_saving);
    m_saveStatus->setText(m_saveFailure);
    m_saveStatus->setVisible(!m_saveFailure.isEmpty());
}

void DesktopSettings::goTo(const QString &id)
{
    m_shownSection.clear();
    for (SettingsSection *section : std::as_const(m_sections)) {
        if (!id.isEmpty() && section->id() == id) {
            m_shownSection = section;
            keepSectionShown();
            return;
        }
    }
}

void DesktopSettings::keepSectionShown()
{
    if (!m_shownSection)
        return;
    m_list->widget()->layout()->activate();
    m_list->verticalScrollBar()->setValue(m_shownSection->y());
}

void DesktopSettings::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme switch comes with the language of the screenshots and of a restart.
    if (event->type() == QEvent::PaletteChange)
        m_context->refresh();
}

void DesktopSettings::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeUnsaved();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopSettings::closeUnsaved()
{
    if (!m_saving)
        m_dialog->answer(dialogNo);
}

QCoro::Task<> DesktopSettings::save()
{
    const platform::Guard guard(this);
    const SettingsDraft &draft = m_context->draft();
    if (draft.settings.mailKind == QStringLiteral("microsoft") && m_state.settings().msAccount.isEmpty()
        && draft.msFolders.isEmpty()) {
        m_context->toast(app::i18n::tr(QStringLiteral("Πατήστε πρώτα «Σύνδεση με Microsoft».")));
        co_return;
    }
    // A ticked AI feature is never dropped in silence: the AI section says what it needs first.
    if (const std::optional<QString> refusal = aiFeatureRefusal(draft, m_state.settings())) {
        m_context->draft().aiStatus = app::i18n::tr(*refusal);
        m_context->toast(app::i18n::tr(*refusal));
        m_context->refresh();
        co_return;
    }
    app::AppState *const state = &m_state;
    SavePlan plan = planSave(draft, m_state.settings(), app::defaultExportDir());
    std::function<QCoro::Task<>()> carrying = [state, plan] { return carryOut(*state, plan); };
    m_saving = true;
    m_saveFailure.clear();
    auto saving = m_context->run(std::move(carrying), [this](const base::UserError &error) {
        m_saveFailure = QStringLiteral("✖ ") + app::shownMessage(error);
    });
    const bool saved = co_await guard(std::move(saving));
    m_saving = false;
    if (saved) {
        m_dialog->answer(dialogYes);
        co_return;
    }
    refresh();
}

}  // namespace

QCoro::Task<> showDesktopSettings(QWidget *context, app::AppState &state, QString section)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("desktopSettingsDialog"));
    dialog->setDismissible(false);
    dialog->setFillWindow(maxDialogWidth, windowMarginX, windowMarginY);
    auto *settings = new DesktopSettings(dialog, state, nullptr);
    // A page the dialog opens (the maker account) covers the whole dialog.
    dialog->setContent(new PageStack(settings, dialog->card()));
    // The body holds the focus as the dialog opens and while it is busy, so its
    // keys work at once; it is no control, so Tab passes it by and no focus ring
    // goes round the whole of it.
    dialog->setInitialFocus(settings);
    settings->setFocusPolicy(Qt::ClickFocus);
    const Reply<int> reply = dialog->open();
    // After the first layout, so the sections have their places.
    QTimer::singleShot(0, settings, [settings, section] { settings->goTo(section); });
    co_await reply;
}

}  // namespace ui

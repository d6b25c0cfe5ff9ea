#pragma once

// What every section of the desktop settings dialog is built from: the shared
// context (held edits, the one busy action, toasts) and the section with its
// rows. A state notice, a language switch or a busy change refreshes every
// block in place: editors are never recreated, so nothing typed is lost.
#include "ui/common/screen_operation.h"
#include "ui/settings/settings_draft.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <concepts>
#include <functional>

class QButtonGroup;
class QFrame;
class QVBoxLayout;

namespace app {
class AppState;
}
namespace services {
class FileDialogs;
}

namespace ui {

// The label column of a row, and the indent that lines a check box's box up with the controls.
inline constexpr int settingsLabelWidth = 190;
inline constexpr int settingsCheckIndent = 178;

// A thin line in the theme's line colour between sections and bars.
QFrame *settingsDivider(QWidget *parent);

// A text as shown now: a Greek text translated on each refresh, or worked out anew.
class ShownText {
public:
    ShownText() = default;
    ShownText(const QString &greek);
    template <std::invocable F>
    ShownText(F text) : m_text(std::move(text))
    {}

    bool isNull() const { return !m_text; }
    QString operator()() const { return m_text ? m_text() : QString(); }

private:
    std::function<QString()> m_text;
};

// Where a block finds its held value in the draft. The draft is replaced whole
// after a restore, so blocks reach into it anew each time.
using TextOf = std::function<QString &(SettingsDraft &)>;
struct FlagOf {
    std::function<bool(const SettingsDraft &)> isOn;
    std::function<void(SettingsDraft &, bool)> set;
};
// A member of the dialog's copy of the settings.
TextOf heldText(QString app::Settings::*member);
FlagOf heldFlag(bool app::Settings::*member);

class SettingsContext final : public QObject {
    Q_OBJECT

public:
    // The view is what pickers, dialogs and toasts open over; the file dialogs may be none (no host).
    SettingsContext(app::AppState &state, services::FileDialogs *dialogs, QWidget *view);

    app::AppState &state() const { return m_state; }
    SettingsDraft &draft() { return m_draft; }
    const SettingsDraft &draft() const { return m_draft; }
    // Drops the held edits for what is stored now, so a save never writes older values back.
    void reload();
    QWidget *view() const { return m_view; }
    services::FileDialogs *fileDialogs() const { return m_dialogs; }

    // One action at a time: busy from its first step to its last, which
    // disables Save and every button that runs through here. True once it
    // has ended well.
    bool busy() const { return m_operation.busy() || m_held; }
    QCoro::Task<bool> run(std::function<QCoro::Task<>()> action, std::function<void(const base::UserError &)> failed);
    // What shows a failure as a toast: the message, or `greekTemplate` filled with it.
    std::function<void(const base::UserError &)> toastFailure(QString greekTemplate = {}) const;
    // An action that lives outside run (a backup flow) holds the dialog busy meanwhile.
    void setHeld(bool held);
    // Awaits the clerk's choice in a file picker: the action that opened it
    // still holds the dialog, but nothing works while the clerk chooses, so
    // no progress shows meanwhile.
    template <typename Chosen>
    QCoro::Task<Chosen> whileChoosing(QCoro::Task<Chosen> picker);
    bool choosing() const { return m_choosing > 0; }

    // A short message at the bottom of the window.
    void toast(const QString &text) const;

    // Every section shows the held values, its texts and enabled states again.
    void refresh() { emit refreshed(); }

signals:
    void refreshed();
    // The held edits were replaced by the stored settings; comes before the refresh.
    void reloaded();

private:
    app::AppState &m_state;
    services::FileDialogs *m_dialogs;
    QPointer<QWidget> m_view;
    SettingsDraft m_draft;
    ScreenOperation m_operation{this, [this] { refresh(); }};
    bool m_held = false;
    int m_choosing = 0;
};

template <typename Chosen>
QCoro::Task<Chosen> SettingsContext::whileChoosing(QCoro::Task<Chosen> picker)
{
    // Ended also when the picker fails, while the context is still there.
    struct Choice {
        QPointer<SettingsContext> context;
        ~Choice()
        {
            if (context) {
                --context->m_choosing;
                context->refresh();
            }
        }
    };
    ++m_choosing;
    refresh();
    const Choice choice{this};
    co_return co_await std::move(picker);
}

// One titled section: the title, the rows at full width, then a divider.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    // A section without id cannot be scrolled to; one without title has no heading.
    SettingsSection(SettingsContext &context, QString id, QString greekTitle);

    const QString &id() const { return m_id; }

protected:
    SettingsContext &context() const { return m_context; }
    SettingsDraft &draft() const { return m_context.draft(); }
    app::AppState &state() const { return m_context.state(); }

    // A labelled row: the label in its column, the control, the trailing
    // controls 8 px apart, the hint in small muted type under the control.
    QWidget *addRow(const QString &greekLabel, QWidget *control, ShownText hint = {}, QList<QWidget *> trailing = {});
    // A line of small muted type under the control column.
    QLabel *addHint(ShownText text);
    // A check's result under the control column ("✔ …" or "✖ …"); hidden while empty.
    QLabel *addStatus(ShownText text);
    // A check box whose ticking sets the held flag, then refreshes the dialog.
    QCheckBox *addCheck(const QString &objectName, const QString &greekLabel, FlagOf flag, bool indent = true);
    // The check box of a plain on/off setting, with the line that explains it.
    QCheckBox *addSwitch(bool app::Settings::*member, bool indent = true);
    // A widget at the full width of the section.
    void addWide(QWidget *widget);

    struct FieldOptions {
        QString placeholder{};  // Greek
        bool secret = false;
        int width = 0;  // 0: the rest of the row
        std::function<void()> onEdited{};
    };
    // A dense single-line field on the held text; typing writes it through.
    QLineEdit *field(const QString &objectName, TextOf text, FieldOptions options);
    // One choice of a group; choosing it runs choose, then refreshes the dialog.
    QRadioButton *radio(QButtonGroup *group, const QString &objectName, const QString &greekLabel,
                        std::function<bool()> chosen, std::function<void()> choose);
    // A button labelled in the display language; one whose action runs through
    // the context's run is disabled while the dialog is busy.
    enum class WhileBusy { enabled, disabled };
    QPushButton *button(const QString &objectName, const QString &greekLabel, std::function<void()> clicked,
                        WhileBusy whileBusy, bool filled = false);
    // A flat button showing a glyph, its help from the Greek label.
    QPushButton *iconButton(const QString &objectName, const QString &glyph, const QString &greekLabel,
                            std::function<void()> clicked, WhileBusy whileBusy);
    // A label of text worked out on each refresh (plain text).
    QLabel *label(const QString &objectName, ShownText text);

    // What the section shows beyond its blocks; runs after them on each refresh.
    virtual void refresh() {}
    // Runs a block's refresh now and on each later one.
    void onRefresh(std::function<void()> refresher);

private:
    void refreshAll();

    SettingsContext &m_context;
    QString m_id;
    QVBoxLayout *m_rows;
    QList<std::function<void()>> m_refreshers;
};

}  // namespace ui

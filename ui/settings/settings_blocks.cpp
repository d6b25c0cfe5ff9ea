/*
 * Implements the shared context and the building blocks of the settings sections. Each block is a
 * widget plus a refresher that copies the draft, the translated texts and the busy state into it;
 * user input goes the other way, into the draft, and most handlers then ask the context to
 * refresh. The context's refreshed signal makes each section run its refreshers in the order they
 * were added, then its own refresh. Handlers are arranged so that a refresher setting a widget
 * does not start another round.
 */
#include "ui/settings/settings_blocks_p.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "app/system/export_files.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/plain_label.h"
#include "ui/common/snack_host.h"
#include "ui/common/tooltips.h"
#include "ui/settings/on_off_settings_p.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int trailingSpacing = 8;

QLabel *smallLabel(QWidget *parent, const QString &objectName)
{
    QLabel *label = plainLabel(parent, objectName);
    label->setWordWrap(true);
    // Dynamic properties change nothing by themselves; they are there for a style sheet to select
    // on.
    label->setProperty("tone", QStringLiteral("muted"));
    label->setProperty("size", QStringLiteral("small"));
    return label;
}

// A widget shifted to stand under the control column.
QWidget *underControls(QWidget *widget, int indent = settingsLabelWidth)
{
    // Has no parent yet: adding the line to a section's rows gives it one, and the layout below
    // takes over the widget. With the default indent of 190 the widget starts where the label
    // column ends.
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(indent, 0, 0, 0);
    layout->addWidget(widget, 1);
    return line;
}

// A check box's label that wraps in a narrow dialog, where the box's own text
// would be cut; a click on it ticks the box.
class CheckCaption final : public QLabel {
public:
    CheckCaption(QCheckBox *check, QWidget *parent) : QLabel(parent), m_check(check)
    {
        // Shows the caption literally, so markup characters in a text are not interpreted.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_check->isEnabled())
            m_check->click();
    }

private:
    // Not owned; addCheck puts the box and its caption on the same line.
    QCheckBox *m_check;
};

}  // namespace

QFrame *settingsDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

TextOf heldText(QString app::Settings::*member)
{
    // Captures which member to use, not a reference to a string, so it works on whichever draft is
    // passed in.
    return [member](SettingsDraft &held) -> QString & { return held.settings.*member; };
}

FlagOf heldFlag(bool app::Settings::*member)
{
    return {[member](const SettingsDraft &held) { return held.settings.*member; },
            [member](SettingsDraft &held, bool on) { held.settings.*member = on; }};
}

ShownText::ShownText(const QString &greek)
{
    // An empty text leaves the function unset, so isNull is true and addRow makes no hint label.
    // Otherwise the Greek text is kept and translated at each call, which lets a language switch
    // take effect.
    if (!greek.isEmpty())
        m_text = [greek] { return app::i18n::tr(greek); };
}

// The view is the parent, so the context is destroyed with it. The draft starts as a copy of the
// stored settings and from then on differs from them by the edits.
SettingsContext::SettingsContext(app::AppState &state, services::FileDialogs *dialogs, QWidget *view)
    : QObject(view)
    , m_state(state)
    , m_dialogs(dialogs)
    , m_view(view)
    , m_draft(state.settings(), app::defaultExportDir())
{}

void SettingsContext::reload()
{
    // Replaced before either signal goes out, so listeners already read the new values.
    m_draft = SettingsDraft(m_state.settings(), app::defaultExportDir());
    emit reloaded();
    refresh();
}

QCoro::Task<bool> SettingsContext::run(std::function<QCoro::Task<>()> action,
                                       std::function<void(const base::UserError &)> failed)
{
    return m_operation.run(std::move(action), std::move(failed));
}

// The returned function captures this context and must not be called after it is gone. With the
// template "Σφάλμα: {0}" and the message "x" it shows "Σφάλμα: x"; with an empty template, just
// "x".
std::function<void(const base::UserError &)> SettingsContext::toastFailure(QString greekTemplate) const
{
    return [this, greekTemplate](const base::UserError &error) {
        const QString message = app::shownMessage(error);
        toast(greekTemplate.isEmpty() ? message : app::i18n::trf(greekTemplate, message));
    };
}

void SettingsContext::setHeld(bool held)
{
    // A flag, not a count: a single setHeld(false) ends the hold however many calls set it.
    m_held = held;
    refresh();
}

void SettingsContext::toast(const QString &text) const
{
    // The pointer turns null when the view is destroyed, so a toast from an action that ends late
    // is dropped.
    if (m_view)
        showSnack(m_view, text);
}

SettingsSection::SettingsSection(SettingsContext &context, QString id, QString greekTitle)
    : m_context(context)
    , m_id(std::move(id))
    , m_rows(new QVBoxLayout)
{
    // The id "ai" gives the object name "aiSection".
    if (!m_id.isEmpty())
        setObjectName(m_id + QStringLiteral("Section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 14, 0, 0);
    layout->setSpacing(12);
    if (!greekTitle.isEmpty()) {
        QLabel *title = plainLabel(this, QStringLiteral("sectionTitle"));
        title->setProperty("role", QStringLiteral("sectionTitle"));
        layout->addWidget(title);
        onRefresh([title, greekTitle] { title->setText(app::i18n::tr(greekTitle)); });
    }
    m_rows->setSpacing(10);
    // The rows have a layout of their own, so whatever a subclass adds later still lands between
    // the title and the divider.
    layout->addLayout(m_rows);
    layout->addSpacing(4);
    layout->addWidget(settingsDivider(this));
    connect(&m_context, &SettingsContext::refreshed, this, &SettingsSection::refreshAll);
}

// Refreshers hold plain pointers to their widgets, so those widgets must live as long as the
// section.
void SettingsSection::onRefresh(std::function<void()> refresher)
{
    // Run at once, so a new block shows its text and value without waiting for a signal.
    refresher();
    m_refreshers.append(std::move(refresher));
}

void SettingsSection::refreshAll()
{
    // A refresher must not call onRefresh, which would append to the list being walked here.
    for (const std::function<void()> &refresher : m_refreshers)
        refresher();
    // Comes last, so a section can override what its blocks have just set.
    refresh();
}

// Returns the whole row, so a caller that hides it takes the label, the control and the hint away
// together.
QWidget *SettingsSection::addRow(const QString &greekLabel, QWidget *control, ShownText hint, QList<QWidget *> trailing)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel *label = plainLabel(row, QStringLiteral("rowLabel"));
    label->setFixedWidth(settingsLabelWidth);
    label->setWordWrap(true);
    // Level with the text of a field or button beside it.
    label->setContentsMargins(0, 11, 0, 0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    onRefresh([label, greekLabel] { label->setText(app::i18n::tr(greekLabel)); });
    layout->addWidget(label, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(trailingSpacing);
    line->addWidget(control, 1);
    for (QWidget *widget : trailing)
        line->addWidget(widget);
    // Takes what a control of fixed width leaves, so the row keeps its columns.
    line->addStretch(0);
    column->addLayout(line);
    // Decided once, when the row is built: a hint that later turns empty keeps its label.
    if (!hint.isNull()) {
        QLabel *hintLabel = smallLabel(row, QStringLiteral("rowHint"));
        onRefresh([hintLabel, hint] { hintLabel->setText(hint()); });
        column->addWidget(hintLabel);
    }
    layout->addLayout(column, 1);
    m_rows->addWidget(row);
    return row;
}

QLabel *SettingsSection::addHint(ShownText text)
{
    QLabel *hint = smallLabel(this, QStringLiteral("sectionHint"));
    onRefresh([hint, text] { hint->setText(text()); });
    m_rows->addWidget(underControls(hint));
    return hint;
}

QLabel *SettingsSection::addStatus(ShownText text)
{
    QLabel *status = plainLabel(this, QStringLiteral("statusLine"));
    status->setWordWrap(true);
    QWidget *line = underControls(status);
    // Hides the surrounding line, not just the label, so an empty status leaves no gap among the
    // rows.
    onRefresh([status, line, text] {
        const QString shown = text();
        status->setText(shown);
        line->setVisible(!shown.isEmpty());
    });
    m_rows->addWidget(line);
    return status;
}

QCheckBox *SettingsSection::addCheck(const QString &objectName, const QString &greekLabel, FlagOf flag, bool indent)
{
    auto *check = new QCheckBox(this);
    check->setObjectName(objectName);
    connect(check, &QCheckBox::toggled, this, [this, flag](bool on) {
        // Also reached when the refresher's setChecked changes the box. After a reload turns a
        // flag on, setChecked(true) fires toggled(true), the flag already matches and the handler
        // stops; without this test it would start a refresh inside a refresh.
        if (flag.isOn(draft()) == on)
            return;
        flag.set(draft(), on);
        context().refresh();
    });
    auto *caption = new CheckCaption(check, this);
    caption->setObjectName(objectName + QStringLiteral("Label"));
    onRefresh([this, check, caption, greekLabel, flag] {
        caption->setText(app::i18n::tr(greekLabel));
        // The box has no text of its own, so assistive tools need the caption as its name.
        check->setAccessibleName(caption->text());
        check->setChecked(flag.isOn(draft()));
        caption->setEnabled(check->isEnabled());
    });
    auto *line = new QWidget(this);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(indent ? settingsCheckIndent : 0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(check, 0, Qt::AlignTop);
    layout->addWidget(caption, 1);
    m_rows->addWidget(line);
    return check;
}

QCheckBox *SettingsSection::addSwitch(bool app::Settings::*member, bool indent)
{
    const OnOffSetting &setting = onOffSetting(member);
    // The lines below dereference the desktop part, and a release build does not check it: pass
    // only members that have one.
    Q_ASSERT(setting.desktop);
    QCheckBox *check = addCheck(setting.name(), setting.desktop->label, heldFlag(member), indent);
    // The explanation is a row of its own, separate from the line of the returned box.
    if (!setting.desktop->explanation.isEmpty())
        addHint(setting.desktop->explanation);
    return check;
}

void SettingsSection::addWide(QWidget *widget)
{
    m_rows->addWidget(widget);
}

QLineEdit *SettingsSection::field(const QString &objectName, TextOf text, FieldOptions options)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    if (options.secret)
        edit->setEchoMode(QLineEdit::Password);
    if (options.width > 0)
        edit->setFixedWidth(options.width);
    std::function<void()> onEdited = std::move(options.onEdited);
    // textEdited fires for typing but not for setText, so putting a value back in the refresher
    // does not come back here.
    connect(edit, &QLineEdit::textEdited, this, [this, text, onEdited](const QString &typed) {
        text(draft()) = typed;
        // Other blocks follow the typing at once only for fields with onEdited; for the rest they
        // catch up at the next refresh.
        if (onEdited) {
            onEdited();
            context().refresh();
        }
    });
    const QString placeholder = options.placeholder;
    onRefresh([this, edit, text, placeholder] {
        if (!placeholder.isEmpty())
            edit->setPlaceholderText(app::i18n::tr(placeholder));
        // Only a value set elsewhere (a provider's host, a reload) is put back:
        // an equal text keeps the cursor and the undo history.
        if (const QString &held = text(draft()); edit->text() != held)
            edit->setText(held);
    });
    return edit;
}

QRadioButton *SettingsSection::radio(QButtonGroup *group, const QString &objectName, const QString &greekLabel,
                                     std::function<bool()> chosen, std::function<void()> choose)
{
    auto *button = new QRadioButton(this);
    button->setObjectName(objectName);
    group->addButton(button);
    // clicked is not emitted by setChecked, so the refresher below cannot trigger a choice. A
    // click on the button already chosen does run choose again.
    connect(button, &QRadioButton::clicked, this, [this, choose] {
        choose();
        context().refresh();
    });
    onRefresh([button, greekLabel, chosen] {
        button->setText(app::i18n::tr(greekLabel));
        // In an exclusive group Qt ignores unchecking the checked button. The old choice goes out
        // when the newly chosen button checks itself, so exactly one chosen() in the group should
        // be true.
        button->setChecked(chosen());
    });
    return button;
}

// The button is not added to the rows: the caller places it, as with field, radio, iconButton and
// label.
QPushButton *SettingsSection::button(const QString &objectName, const QString &greekLabel,
                                     std::function<void()> clicked, WhileBusy whileBusy, bool filled)
{
    QPushButton *button = labelledButton(this, objectName, greekLabel, filled);
    connect(button, &QPushButton::clicked, this, std::move(clicked));
    onRefresh([this, button, whileBusy] {
        relabel(button);
        // With WhileBusy::enabled the refresher leaves the enabled state alone, so a section may
        // manage it itself.
        if (whileBusy == WhileBusy::disabled)
            button->setEnabled(!context().busy());
    });
    return button;
}

QPushButton *SettingsSection::iconButton(const QString &objectName, const QString &glyph, const QString &greekLabel,
                                         std::function<void()> clicked, WhileBusy whileBusy)
{
    auto *button = new QPushButton(glyph, this);
    button->setObjectName(objectName);
    button->setProperty("flat", true);
    connect(button, &QPushButton::clicked, this, std::move(clicked));
    // The glyph stays the same in every language; only the tooltip is translated again.
    onRefresh([this, button, greekLabel, whileBusy] {
        setPlainToolTip(button, app::i18n::tr(greekLabel));
        if (whileBusy == WhileBusy::disabled)
            button->setEnabled(!context().busy());
    });
    return button;
}

QLabel *SettingsSection::label(const QString &objectName, ShownText text)
{
    QLabel *shown = plainLabel(this, objectName);
    shown->setWordWrap(true);
    onRefresh([shown, text] { shown->setText(text()); });
    return shown;
}

}  // namespace ui

/*
 * Builds the drop-downs, radio lines and rows of the settings sections and ties them to held
 * values through callbacks. The widgets are made once; what can change later, such as label texts,
 * entries and the current entry, is set by closures handed to onRefresh. A user's pick goes the
 * other way: through choose into the held value, then through a refresh back to the widgets. The
 * free functions at the end only arrange finished widgets, and narrowable must run before
 * sideBySide, which reads the mark it leaves.
 */
#include "ui/settings/settings_choice_p.h"

#include "app/storage/translation.h"
#include "platform/background.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr const char *narrowableProperty = "narrowable";
constexpr int narrowestField = 140;
constexpr int textGap = 6;

// A choice button's label that wraps in a narrow dialog, where the button's
// own text would be cut; a click on it chooses.
class ButtonText final : public QLabel {
public:
    ButtonText(QAbstractButton *button, QWidget *parent) : QLabel(parent), m_button(button)
    {
        // The name is read once, so the button needs its own before the label is made:
        // "microsoftKind" gives "microsoftKindText".
        setObjectName(button->objectName() + QStringLiteral("Text"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // click() acts as a click on the button itself, so its group and its connected slots
        // follow.
        if (event->button() == Qt::LeftButton && m_button->isEnabled())
            m_button->click();
        QLabel::mouseReleaseEvent(event);
    }

private:
    QAbstractButton *m_button;
};

}  // namespace

QList<QRadioButton *> ChoiceSection::addChoices(const QList<RadioChoice> &choices)
{
    // Radio buttons exclude each other by themselves only under one parent, and each of these
    // moves into a line of its own, so the group keeps a single one chosen.
    auto *group = new QButtonGroup(this);
    auto *lines = new QWidget(this);
    auto *layout = new QVBoxLayout(lines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QList<QRadioButton *> buttons;
    for (const RadioChoice &choice : choices) {
        buttons.append(radio(group, choice.objectName, QString(), choice.chosen, choice.choose));
        layout->addWidget(wrapping(buttons.last(), choice.greekLabel));
    }
    addWide(lines);
    return buttons;
}

// The button is made without text; the label beside it carries it.
QWidget *ChoiceSection::wrapping(QAbstractButton *button, const QString &greekLabel)
{
    auto *line = new QWidget(this);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(textGap);
    layout->addWidget(button, 0);
    auto *text = new ButtonText(button, line);
    layout->addWidget(text, 1);
    onRefresh([text, greekLabel] { text->setText(app::i18n::tr(greekLabel)); });
    return line;
}

QComboBox *ChoiceSection::choice(const QString &objectName, int width, std::function<Choices()> choices,
                                 std::function<QString()> current, std::function<void(const QString &)> choose)
{
    auto *box = new QComboBox(this);
    box->setObjectName(objectName);
    box->setFixedWidth(width);
    // activated comes from a user's pick and not from setCurrentIndex, so a refresh cannot run
    // choose.
    connect(box, &QComboBox::activated, this, [this, box, choose](int index) {
        choose(box->itemData(index).toString());
        context().refresh();
    });
    onRefresh([box, choices, current] {
        const QSignalBlocker quiet(box);
        const Choices shown = choices();
        // The entries are rebuilt only when the values or their order changed; otherwise just the
        // texts are replaced, as after a change of language.
        bool same = box->count() == shown.size();
        for (qsizetype i = 0; same && i < shown.size(); ++i)
            same = box->itemData(int(i)).toString() == shown[i].first;
        if (!same) {
            box->clear();
            for (const auto &[value, greek] : shown)
                box->addItem(QString(), value);
        }
        for (qsizetype i = 0; i < shown.size(); ++i)
            box->setItemText(int(i), shown[i].second);
        // findData gives -1 for a value not among the entries, which leaves none chosen.
        box->setCurrentIndex(box->findData(current()));
    });
    return box;
}

void ChoiceSection::startBusy(std::function<QCoro::Task<>()> action)
{
    platform::runInBackground(context().run(std::move(action), context().toastFailure()));
}

QWidget *ChoiceSection::lineOf(QWidget *block) const
{
    return block->parentWidget() == this ? block : block->parentWidget();
}

QWidget *sideBySide(QList<QWidget *> widgets)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *widget : widgets)
        layout->addWidget(widget, widget->property(narrowableProperty).toBool() ? 1 : 0);
    layout->addStretch(0);
    return line;
}

QWidget *narrowable(QWidget *field)
{
    // The maximum stands for the fixed width, so that must be set before: 280 becomes 140 to 280,
    // while 90 stays 90, since min(90, 140) is 90.
    const int width = field->maximumWidth();
    field->setMinimumWidth(std::min(width, narrowestField));
    field->setMaximumWidth(width);
    field->setProperty(narrowableProperty, true);
    return field;
}

void shiftRight(QWidget *line, int by)
{
    // The shift is added to the present margin, so a second call moves the line further.
    const QMargins margins = line->layout()->contentsMargins();
    line->layout()->setContentsMargins(margins.left() + by, margins.top(), margins.right(), margins.bottom());
}

}  // namespace ui

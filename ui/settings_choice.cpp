/*
 * Gives settings sections a combo box that follows its data, a way to start background work
 * through the context, and small layout helpers. The box holds no truth of its own: a pick goes to
 * the caller's function, and each refresh reads the choices and the current value back.
 */
#include "ui/settings_choice_p.h"

#include "platform/background.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QSignalBlocker>

namespace ui {

QComboBox *ChoiceSection::choice(const QString &objectName, int width, std::function<Choices()> choices,
                                 std::function<QString()> current, std::function<void(const QString &)> choose)
{
    auto *box = new QComboBox(this);
    box->setObjectName(objectName);
    box->setFixedWidth(width);
    // The activated signal comes only from the user's own picks, so a selection set by a refresh
    // does not count as a choice.
    connect(box, &QComboBox::activated, this, [this, box, choose](int index) {
        choose(box->itemData(index).toString());
        context().refresh();
    });
    onRefresh([box, choices, current] {
        // Clearing, filling and selecting below all move the index, and listeners must not hear of
        // that.
        const QSignalBlocker quiet(box);
        const Choices shown = choices();
        // Only the values and their order are compared. If just the labels differ, the items stay
        // and get new texts below.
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
        // A value that is not among the choices gives -1, which leaves the box without a
        // selection.
        box->setCurrentIndex(box->findData(current()));
    });
    return box;
}

void ChoiceSection::startBusy(std::function<QCoro::Task<>()> action)
{
    platform::runInBackground(context().run(std::move(action)));
}

QWidget *ChoiceSection::lineOf(QWidget *block) const
{
    // A block set directly into the section is its own line; one wrapped by sideBySide() is found
    // through its parent.
    return block->parentWidget() == this ? block : block->parentWidget();
}

QWidget *sideBySide(QList<QWidget *> widgets)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    // Takes the spare width, so the widgets stay together on the left.
    layout->addStretch(1);
    return line;
}

void shiftRight(QWidget *line, int by)
{
    // The line must have a layout. The shift adds to the present margin: 24 twice on a margin of 0
    // gives 48.
    const QMargins margins = line->layout()->contentsMargins();
    line->layout()->setContentsMargins(margins.left() + by, margins.top(), margins.right(), margins.bottom());
}

}  // namespace ui

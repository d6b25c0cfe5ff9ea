#pragma once

// Sections with drop-downs and their own rows: the blocks every section has,
// plus a drop-down on a held value and a row that can be shifted right.
#include "ui/settings/settings_blocks_p.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QAbstractButton;
class QComboBox;
class QRadioButton;

namespace ui {

class ChoiceSection : public SettingsSection {
    Q_OBJECT

public:
    using SettingsSection::SettingsSection;

protected:
    // (value, text as shown) of each entry; the caller translates what is ours.
    using Choices = QList<std::pair<QString, QString>>;
    // A drop-down of the choices with the current value chosen, or none when
    // the value is not among them; choosing one runs choose, then refreshes.
    QComboBox *choice(const QString &objectName, int width, std::function<Choices()> choices,
                      std::function<QString()> current, std::function<void(const QString &)> choose);
    struct RadioChoice {
        QString objectName;
        QString greekLabel;
        std::function<bool()> chosen;
        std::function<void()> choose;
    };
    // The choices of one group at the full width, one a line, their labels wrapping.
    QList<QRadioButton *> addChoices(const QList<RadioChoice> &choices);
    // The choice button beside its label, which wraps in a narrow window.
    QWidget *wrapping(QAbstractButton *button, const QString &greekLabel);
    // Runs the action as the dialog's one busy action; it must catch its own failures.
    void startBusy(std::function<QCoro::Task<>()> action);
    // The line a block stands on: an indented check box or a hint sits in a line of its own.
    QWidget *lineOf(QWidget *block) const;
};

// The widgets side by side at their own widths, 8 px apart, left-aligned; a
// field made narrowable grows first.
QWidget *sideBySide(QList<QWidget *> widgets);

// A field of a fixed width that gives way in a narrow window.
QWidget *narrowable(QWidget *field);

// Shifts a row, hint or status line that the blocks made to the right.
void shiftRight(QWidget *line, int by);

}  // namespace ui

#pragma once

// Buttons that keep their Greek label, so that a language switch relabels them in place.
#include <QPushButton>
#include <QString>

namespace ui {

QPushButton *labelledButton(QWidget *parent, const QString &objectName, const QString &greekLabel, bool filled = false);

// The label in the display language, with the help its Greek label has.
void relabel(QPushButton *button);

}  // namespace ui

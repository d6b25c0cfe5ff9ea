#pragma once

// A text field whose input is hidden (behind "•", the theme's mask).
#include <QLineEdit>
#include <QString>

namespace ui {

inline QLineEdit *secretField(QWidget *parent, const QString &objectName)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

}  // namespace ui

#pragma once

// A label for text from outside or from the state: shown as written, never as rich text.
#include <QLabel>
#include <QString>

namespace ui {

inline QLabel *plainLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace ui

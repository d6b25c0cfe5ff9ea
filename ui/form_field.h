#pragma once

// A text field of the settings pages: its caption above it and, when given,
// a small helper text below it.
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace ui {

struct FormField {
    QWidget *box;
    QLabel *caption;
    QLineEdit *edit;
    QLabel *helper;  // hidden while it has no text
};

FormField formField(QWidget *parent, const QString &objectName, bool secret = false);
// The caption and helper in the display language (Greek texts given).
void setFieldTexts(const FormField &field, const QString &greekCaption, const QString &greekHelper = {});

// A status line: "✖ " lines in the error colour, hidden while empty.
QLabel *statusLine(QWidget *parent, const QString &objectName);
void showStatus(QLabel *line, const QString &text);

}  // namespace ui

#pragma once

// A text field of the settings pages: its caption above it and, when given,
// a small helper text below it.
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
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

// The scrolling body of a settings page; on a tablet its column keeps a
// readable width in the middle.
QWidget *settingsColumn(QWidget *page, const QString &objectName, QVBoxLayout **column);

// A page of the settings made of one card: the title bar with its back arrow
// over the scrolling column that holds the card.
struct CardPage {
    QLabel *title;
    QPushButton *back;
    QFrame *card;
    QVBoxLayout *body;  // the card's
};
CardPage cardPage(QWidget *page, const QString &namePrefix);

// The thin running bar shown while a page's task runs.
QProgressBar *busyBar(QWidget *parent, const QString &objectName);

// A status line: "✖ " lines in the error colour, hidden while empty.
QLabel *statusLine(QWidget *parent, const QString &objectName);
void showStatus(QLabel *line, const QString &text);

}  // namespace ui

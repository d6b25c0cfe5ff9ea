#pragma once

// The pieces of the phone and tablet settings pages: a captioned text field,
// the page frame with its title bar, a wrapping switch, the thin bar of a
// running task and the status line.
#include "ui/common/report_widgets_p.h"

#include <QString>
#include <QWidget>

#include <initializer_list>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace ui {

// The parts one under the other, by default close together (a label, its
// field, its help line); buttons keep their own width.
QWidget *stackedGroup(QWidget *parent, std::initializer_list<QWidget *> parts, int spacing = 4);

// A text field with its caption above it and, when given, a small helper text below it.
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

// A page of the settings: the title bar with its back button over the
// scrolling column.
struct SettingsPageFrame {
    ReportBar bar;
    QWidget *content;  // the parent of the page's pieces
    QVBoxLayout *column;
};
SettingsPageFrame settingsPageFrame(QWidget *page, const QString &namePrefix);

// A page of the settings made of one card, with a back arrow.
struct CardPage {
    QLabel *title;
    QPushButton *back;
    QFrame *card;
    QVBoxLayout *body;  // the card's
};
CardPage cardPage(QWidget *page, const QString &namePrefix);

// A switch with a bold title and a muted line under it, both wrapping; a click
// anywhere on it switches.
class SettingSwitch final : public QWidget {
public:
    SettingSwitch(QWidget *parent, const QString &objectName);
    QCheckBox *box() const { return m_box; }
    void setTexts(const QString &title, const QString &line);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCheckBox *m_box;
    QLabel *m_title;
    QLabel *m_line;
};

// The thin running bar shown while a page's task runs.
QProgressBar *busyBar(QWidget *parent, const QString &objectName);

// A status line: "✖ " lines in the error colour, hidden while empty.
QLabel *statusLine(QWidget *parent, const QString &objectName);
void showStatus(QLabel *line, const QString &text);

}  // namespace ui

#pragma once

// What the phone and tablet settings' own pages share: the page with its title
// bar over a scrolling column, the thin bar of a running step and the failure
// line of a status.
#include "ui/report_widgets_p.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <initializer_list>

class QCheckBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace ui {

struct SettingsPageFrame {
    ReportBar bar;
    QWidget *content;  // the parent of the page's pieces
    QVBoxLayout *column;
};
// The column keeps a readable width on a tablet.
SettingsPageFrame settingsPageFrame(QWidget *page, const QString &namePrefix);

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

// The parts one under the other, close together (a label, its field, its help line).
QWidget *tightGroup(QWidget *parent, std::initializer_list<QWidget *> parts);

QProgressBar *thinProgress(QWidget *parent, const QString &objectName);

// A status line kept as its Greek template and values, so that it is shown in
// the display language of the moment.
struct PageStatus {
    QString mark;  // put before the text, never translated
    QString greek;
    QStringList values;

    QString text() const;
    // "✖ " and the failure's message.
    static PageStatus failure(const std::exception &error);
};

}  // namespace ui

#pragma once

// What the phone and tablet settings' own pages share: the page with its title
// bar over a scrolling column, the thin bar of a running step and the failure
// line of a status.
#include "ui/report_widgets_p.h"

#include <QString>

#include <exception>

class QCheckBox;
class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace ui {

struct SettingsPageFrame {
    ReportBar bar;
    QWidget *content;  // the column's widget, the parent of the page's pieces
    QVBoxLayout *column;
};
SettingsPageFrame settingsPageFrame(QWidget *page, const QString &namePrefix);

// A switch whose title is bold; its explaining line is a muted label below it.
QCheckBox *settingSwitch(QWidget *parent, const QString &objectName);

QProgressBar *thinProgress(QWidget *parent, const QString &objectName);

// "✖ " and the failure's message.
QString failureLine(const std::exception &error);

}  // namespace ui

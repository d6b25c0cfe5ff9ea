/*
 * Builds the frame of a settings page, with a bar above a scrolling column, and the small widgets
 * and texts used on such pages.
 */
#include "ui/settings_page_p.h"

#include "app/error_text.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {

SettingsPageFrame settingsPageFrame(QWidget *page, const QString &namePrefix)
{
    page->setObjectName(namePrefix);
    page->setProperty("background", QStringLiteral("surface"));
    // A plain QWidget does not paint a style sheet's background without this attribute.
    page->setAttribute(Qt::WA_StyledBackground);
    const ReportBar bar = reportBar(page, namePrefix);
    QVBoxLayout *column = nullptr;
    QWidget *scroll = scrollingColumn(page, namePrefix + QStringLiteral("List"), &column);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.bar);
    // The stretch gives the scrolling part all the height that the bar leaves.
    layout->addWidget(scroll, 1);
    // A layout's parentWidget() is the widget it is installed on, so pieces added later get the
    // column's widget as parent and not the page.
    return {bar, column->parentWidget(), column};
}

QCheckBox *settingSwitch(QWidget *parent, const QString &objectName)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return box;
}

QProgressBar *thinProgress(QWidget *parent, const QString &objectName)
{
    auto *progress = new QProgressBar(parent);
    progress->setObjectName(objectName);
    // Equal ends make the bar an endless one until a caller sets a real range.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    return progress;
}

QString failureLine(const std::exception &error)
{
    return QStringLiteral("✖ ") + app::shownMessage(error);
}

}  // namespace ui

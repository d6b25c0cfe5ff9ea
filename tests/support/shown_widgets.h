#pragma once

// Widgets of a running program found as a clerk sees them: by object name
// among the visible ones, for drivers that do not link the screens' types.
#include <QList>
#include <QString>
#include <QTableView>
#include <QWidget>

namespace testsupport {

inline QList<QWidget *> shownWidgets(QWidget *root, const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *widget : root->findChildren<QWidget *>(name))
        if (widget->isVisible())
            found.append(widget);
    return found;
}

// The visible order table: the one table of more than three columns.
inline QTableView *shownOrderTable(QWidget *root)
{
    for (QTableView *table : root->findChildren<QTableView *>())
        if (table->isVisible() && table->model() && table->model()->columnCount() > 3)
            return table;
    return nullptr;
}

}  // namespace testsupport

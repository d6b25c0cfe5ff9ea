#pragma once

// The parts the full-page pickers share: a title bar with a frameless search
// field, and a list of two-line entries.
#include <QList>
#include <QString>

class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QWidget;

namespace ui {

struct SearchBar {
    QWidget *bar;
    QLineEdit *field;
    QHBoxLayout *layout;
};
SearchBar searchBar(QWidget *parent, const QString &hint);

struct PickerLine {
    QString title;
    QString subtitle;
};
QListWidget *pickerList(QWidget *parent);
// The page: the bar above the list, the search field taking the focus.
void layOutPickerPage(QWidget *page, const SearchBar &bar, QListWidget *list);
// Replaces the entries; texts are shown as written.
void fillPickerList(QListWidget *list, const QList<PickerLine> &lines);

}  // namespace ui

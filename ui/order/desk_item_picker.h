#pragma once

// The desktop's catalog table, made for the keyboard: the search field keeps
// the focus, the arrow keys move the highlight while the clerk types, Enter
// takes the highlighted product.
#include "engine/catalog.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {

class CatalogSearch;

class DeskItemPicker final : public QWidget {
    Q_OBJECT

public:
    static constexpr qsizetype listed = 300;

    DeskItemPicker(std::shared_ptr<const engine::Catalog> catalog, const QString &query, QWidget *parent = nullptr);

    int highlight() const { return m_highlight; }
    // Takes the highlighted product; with a search still under way for the
    // text as it stands, once its results are in.
    void choose();

    // Opens the picker in its 960 × 560 dialog over the context's window.
    static QCoro::Task<std::optional<engine::Item>> open(QWidget *context,
                                                         std::shared_ptr<const engine::Catalog> catalog, QString query);

signals:
    void chosen(const engine::Item &item);
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void searchAgain();
    void showResults();
    void setHighlight(int row);
    void fitColumns();

    CatalogSearch *m_search;
    QLineEdit *m_field;
    QCheckBox *m_inactive;
    QTableWidget *m_table;
    QList<QLabel *> m_columnTitles;
    QLabel *m_footer;
    QPushButton *m_choose;
    int m_highlight = 0;
    bool m_choosePending = false;
};

}  // namespace ui

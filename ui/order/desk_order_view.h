#pragma once

// The desktop layout of the order page: header, customer and order-number
// fields, the keyboard-driven table with its row commands, and the coloured
// mail pane behind a splitter.
#include "app/app_state.h"
#include "base/user_error.h"
#include "ui/order/mail_pane_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTableView;

namespace ui {

class CustomerField;
class DeskRowsModel;
class MailPane;
class OrderPage;
class Pill;

class DeskOrderView final : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(QString)> status;
        // A change of the page's own: the page rebuilds, this view with it,
        // and the window follows.
        std::function<void()> changed;
    };

    DeskOrderView(app::AppState &state, std::shared_ptr<app::Order> order, OrderPage &page, Hooks hooks,
                  QWidget *parent = nullptr);

    // The page's chips and passing-on buttons take their places here.
    void adopt(QWidget *delivery, QWidget *history, QPushButton *pylon, QPushButton *exportButton,
               QPushButton *deleteScan);
    void refresh();
    // The width that shows the table at its least (every name's first 28
    // characters) beside the mail pane at its width.
    int wantedWidth() const;

    std::optional<quint64> selected() const;
    QTableView *table() const { return m_table; }
    // The order of the Tab key through the layout: the table, the row commands,
    // the ways of passing the order on, the order's fields, the mail's lines.
    QList<QWidget *> tabChain() const;
    // The table's commands and the page's flows give the table the focus first:
    // the dialogs they open give it back to the table, so the keys work at once.
    void takeTableFocus();
    bool reanalysing() const { return m_reanalysing; }

    // The row commands; each names the row it works on by the selection.
    void changeItem();
    void changeQuantity(std::optional<QString> unit = std::nullopt);
    void toggleUnit();
    void confirm();
    void removeRow();
    void addRow();
    void setPerBox();
    void showText();
    void chooseCustomer(const engine::Customer &customer);
    // Every command of the selected row and of the order's lines, at the row
    // or at the given point: the menu of the context-menu key, Shift+F10 and a
    // right click.
    void rowMenu(std::optional<QPoint> globalPosition = std::nullopt);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void pick(std::optional<quint64> id);
    // Rows edited in place: their table rows, the lines and the texts follow.
    void rowsEdited();
    // The colours that follow the theme: the notes, the missed-lines banner, the rows to check.
    void applyColors();
    void recomputeLines();
    void showSelection();
    // The inactive badge after the name of each row whose item is inactive.
    void syncInactiveBadges();
    QWidget *inactiveCell(const engine::Row &row);
    void measureColumns();
    void fitColumns();
    // The pane keeps its width while the card keeps what its table needs, then
    // narrows, then folds away; only then does the layout scroll sideways.
    void fitWidth();
    int cardNeeds() const;
    void retranslate();
    void updateCommands();
    void doubleClicked(int row, int column);
    void lineClicked(int index);
    // The selected row, else the status line says to choose one; the table takes the focus.
    engine::Row *commandRow();

    QCoro::Task<> runChangeItem(quint64 id);
    QCoro::Task<> runChangeQuantity(quint64 id, std::optional<QString> unit);
    QCoro::Task<> runSetPerBox(quint64 id);
    QCoro::Task<> runAddRow();
    QCoro::Task<> runMissTap(QString line);
    QCoro::Task<> runAddFromLine(QString line);
    QCoro::Task<> runChooseCustomer(engine::Customer customer);
    // The state's work for a chosen customer, which goes on once the page has
    // closed: whether the customer was remembered for the sender.
    static QCoro::Task<bool> confirmAndReanalyse(app::AppState *state, std::shared_ptr<app::Order> order);
    QCoro::Task<> learn(engine::Row row);
    // Shows a failure in the window's status line.
    std::function<void(const base::UserError &)> statusFailure();
    QCoro::Task<std::optional<engine::Item>> itemDialog(QString query);
    QCoro::Task<std::optional<QString>> ask(QString title, QString label, QString initial);

    app::AppState &m_state;
    std::shared_ptr<app::Order> m_order;
    OrderPage &m_page;
    Hooks m_hooks;
    std::optional<quint64> m_selected;
    QList<PaneLine> m_lines;
    std::optional<PaneLinesBasis> m_linesBasis;
    QString m_customerHint;
    int m_paneWidth = paneWidthFirst;
    bool m_reanalysing = false;
    bool m_orderNoTouched = false;
    QList<int> m_natural;
    QList<int> m_least;
    QHash<quint64, int> m_badgeWidths;  // by row id: what the badge adds to the name's width
    QHash<QString, int> m_textWidths;
    QHash<QString, int> m_titleWidths;

    QScrollArea *m_scroll;
    QWidget *m_row;
    QFrame *m_card;
    QLabel *m_title;
    QLabel *m_subtitle;
    Pill *m_sure;
    Pill *m_toCheck;
    QWidget *m_headerButtons;
    QLabel *m_customerLabel;
    CustomerField *m_customer;
    QLabel *m_customerBox;
    QLabel *m_customerIcon;
    QLabel *m_orderNoLabel;
    QLineEdit *m_orderNo;
    QWidget *m_orderLine;
    QPushButton *m_paneChip;
    QTableView *m_table;
    DeskRowsModel *m_model;
    QLabel *m_empty;
    QList<QLabel *> m_notes;  // one for each note of the read message, in order
    QLabel *m_banner;
    QList<QPushButton *> m_commands;
    QPushButton *m_more;
    QPointer<QMenu> m_moreMenu;
    QPointer<QMenu> m_rowMenu;
    // The page's controls, placed in this layout.
    QWidget *m_delivery = nullptr;
    QWidget *m_history = nullptr;
    QPushButton *m_pylon = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_deleteScan = nullptr;
    QWidget *m_passOn;
    QWidget *m_splitter;
    MailPane *m_pane;
};

}  // namespace ui

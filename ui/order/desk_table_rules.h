#pragma once

// What the desktop order table decides: its keys, its columns and their
// widths, the layout's minimum, its texts and the customer suggestions.
#include "app/orders/order.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ui {

// The table's keys; anything else goes on to the enclosing screen.
enum class TableKey { deleteRow, down, up, enter, other };
struct TableKeyAction {
    enum class Kind { ignored, deleteRow, select, changeItem } kind = Kind::ignored;
    qsizetype position = -1;  // the row to select or change
    friend bool operator==(const TableKeyAction &, const TableKeyAction &) = default;
};
// position: the selected row's, -1 for none.
TableKeyAction tableKeyAction(TableKey key, qsizetype position, qsizetype count);

enum class DeskColumnKind { code, name, pieces, boxes, perBox, confidence, mailText };
struct DeskColumn {
    DeskColumnKind kind;
    int width;  // 0: flexible
    int flex;
    QString greekTitle;
    bool right;
};
// The mail text column only while the pane is hidden.
QList<DeskColumn> deskColumns(bool paneShown);
// The column's position among the columns, -1 when it is not among them.
qsizetype columnOf(const QList<DeskColumn> &columns, DeskColumnKind kind);

// The cell's text as the table shows it.
QString cellText(DeskColumnKind kind, const engine::Row &row);
// The unit's own column shows "• " before its number.
bool unitColumn(DeskColumnKind kind, const engine::Row &row);
// The header: translated, then upper case.
QString headerText(const DeskColumn &column);

// The confidence cell's dot and the space after it, before the score.
inline constexpr int confidenceDot = 8;
inline constexpr int confidenceDotSpace = confidenceDot + 6;
// The space around a cell's content.
inline constexpr int cellPadding = 8;

// A flexible column's natural width: its widest content within 80..1200, plus 18.
int flexibleNaturalWidth(int widestText);
// Natural widths of every column; measure(text, semiBold) gives a text's width,
// beside(column, row) the width of what a cell shows beside its text (the
// inactive badge), if anything.
QList<int> naturalWidths(const QList<DeskColumn> &columns, const QList<engine::Row> &rows,
                         const std::function<int(const QString &, bool)> &measure,
                         const std::function<int(DeskColumnKind, const engine::Row &)> &beside = {});

// The narrowest each column becomes before the table scrolls: a fixed column
// its width; the name what shows the first 28 characters of every name (the
// whole name when shorter, and when a badge stands beside it); the confidence
// its title and the score, its how cut; the mail text a flexible column's least.
inline constexpr qsizetype nameCharactersKept = 28;
QList<int> leastWidths(const QList<DeskColumn> &columns, const QList<engine::Row> &rows, const QList<int> &natural,
                       const std::function<int(const QString &, bool)> &measure,
                       const std::function<int(DeskColumnKind, const engine::Row &)> &beside = {});

struct TableLayout {
    QList<int> widths;
    bool scrolls;  // wider than available: sideways, with the scrollbar always shown
};
// When the natural widths fit, the flexible columns share what the fixed ones
// leave by their weights, none below its natural width. When they do not, the
// mail text, then the confidence and last the name narrow down to their least,
// then the name further down to a flexible column's least (unless a badge
// stands beside it), and the table scrolls only when that is not enough.
TableLayout tableLayout(const QList<DeskColumn> &columns, const QList<int> &natural, const QList<int> &least,
                        int available);

// What the table asks of the card before the mail pane gives way: every
// column at its least but the confidence, whose how stays whole while the
// pane can narrow; within the table the how gives way before the name.
int tableNeeds(const QList<DeskColumn> &columns, const QList<int> &natural, const QList<int> &least);

// The card alone, or card, splitter and pane.
int deskMinimumWidth(bool paneShown, int paneWidth);

// How the card and the mail pane share the width: the pane keeps its width
// while the card has what its table needs at the least (cardNeeds), then
// narrows down to its own least, and folds away where the card would be
// narrower than its minimum beside it.
struct DeskWidths {
    bool paneShown = false;
    int paneWidth = 0;
    int minimum = 0;  // narrower than this, the layout scrolls sideways
    bool operator==(const DeskWidths &) const = default;
};
DeskWidths deskWidths(int available, int cardNeeds, bool paneOn, int paneWanted);
// What the layout asks for to show everything at its least with the pane at its width.
int deskWantedWidth(int cardNeeds, bool paneOn, int paneWanted);

// Header line: the customer's name, else the sender's name or address; the
// details under it; the customer icon's tooltip.
QString deskTitle(const app::Order &order);
QString deskSubtitle(const app::Order &order, const QString &timeAgoText);
QString customerTooltip(const app::Order &order, const QString &hint);
// The banner over the row commands; empty for no missed lines.
QString missedBanner(const QStringList &missed);

// The customers the field offers for its text, at most 200.
QList<engine::Customer> customerSuggestions(const QList<engine::Customer> &customers, const QString &text,
                                            const std::optional<engine::Customer> &current);

// The order-number field takes the order's number unless the clerk has been in it.
bool orderNumberFollows(const QString &fieldText, const QString &orderNo, bool clerkTouched);

}  // namespace ui

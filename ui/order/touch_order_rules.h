#pragma once

// What the phone and tablet layouts of the order page show, apart from their
// widgets: the line cards' texts and look, the header and count texts, the
// missed-lines card and the line editor's result.
#include "app/orders/order.h"
#include "ui/common/theme_colors.h"

#include <QString>
#include <QStringList>

namespace engine {
struct Row;
}

namespace ui {

// The two touch layouts differ in a few texts.
enum class TouchLayout { phone, tablet };

// The tablet's mail pane, at the right of the order card.
constexpr int tabletMailPaneWidth = 320;
constexpr int tabletMailPaneGap = 14;

// The widths the tablet's order card needs: for all but its bottom bar, and
// for the bar with its buttons on one line or the send button on a line of its own.
struct TabletCardNeeds {
    int content = 0;
    int barOneLine = 0;
    int barTwoLines = 0;
};
struct TabletFit {
    bool mailPane = false;
    bool barOnOneLine = true;
    bool operator==(const TabletFit &) const = default;
};
// The mail pane stands beside the card where the card keeps what it needs,
// with its bar on two lines at the least; elsewhere the mail opens as a sheet
// from the card's header. The bar takes one line where the card has room.
TabletFit tabletFit(int viewWidth, bool paneWanted, const TabletCardNeeds &needs);

// A row counted in boxes shows boxes in its card's box, any other row pieces.
bool countedInBoxes(const engine::Row &row);

struct RowCardTexts {
    QString number;      // in the box at the left
    QString numberUnit;  // under it
    QString name;
    QString checkPill;  // empty for a certain row
    QString details;
    QString source;  // empty when the row has no source text
};
RowCardTexts rowCardTexts(const engine::Row &row);

// A row to check has its own colours; a certain one the card's.
const CardColors &rowCardColors(const engine::Row &row, Brightness brightness);

// Rows scoring the sure score or more.
int sureRows(const QList<engine::Row> &rows);
QString sureText(int sure);
QString checkText(int toCheck, TouchLayout layout);

// The phone's title: the customer's name, else the sender's name.
QString phoneTitle(const app::Order &order);
QString phoneSubtitle(const app::Order &order);
QString tabletSubtitle(const app::Order &order, const QString &timeAgoText);

QString customerTitle(const app::Order &order);
// The tablet's tile says only whether the customer is known.
QString customerSubtitle(const app::Order &order, TouchLayout layout);

QString missTitle(qsizetype missed);
QString missSubtitle(const QStringList &missed, TouchLayout layout);

// The phone's mail sheet: the sender and the subject, and the legend.
QString mailSheetHeader(const mail::MailRead &read);
QString mailSheetLegend();

// The line editor's state while its sheet is open.
struct RowEditorState {
    QString qty;
    QString unit;
    QString code;
    QString name;
    bool changed = false;  // another item was chosen
};
enum class RowEditorResult { remove, learn };

RowEditorState rowEditorState(const engine::Row &row);
// What closing the editor writes into the row: the quantity and the unit
// always; the item, score 100 and "διόρθωση" for a confirmed row.
void applyRowEditor(engine::Row &row, const RowEditorState &editor, RowEditorResult result);
QString rowEditorSaveLabel(bool changed);

}  // namespace ui

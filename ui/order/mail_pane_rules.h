#pragma once

// What the coloured mail pane decides: the status of every read line, its
// colours, the pane's width and the row made from a missed line.
#include "ui/common/meaning_colors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace engine {
class Item;
struct Row;
}  // namespace engine

namespace ui {

enum class LineStatus { none, ok, check, miss };

struct PaneLine {
    QString text{};
    LineStatus status = LineStatus::none;
    QList<quint64> rowIds{};  // the rows made from the line, in the order's order
    friend bool operator==(const PaneLine &, const PaneLine &) = default;
};

// Every read line with its status, then the quoted history of a reply, which
// is not read and so has none; worked out once per change of the rows and
// shared by the pane, the banner and the status bar.
QList<PaneLine> paneLines(const QStringList &lines, const QList<engine::Row> &rows,
                          const std::function<bool(const QString &)> &looksMissing, const QStringList &history = {});

// What the lines' statuses depend on: they need working out again only when
// it changes.
struct PaneLinesBasis {
    QStringList lines;
    QList<quint64> ids;
    QList<int> scores;
    QStringList sources;
    QStringList notItems;
    friend bool operator==(const PaneLinesBasis &, const PaneLinesBasis &) = default;
};
PaneLinesBasis paneLinesBasis(const QStringList &lines, const QList<engine::Row> &rows, QStringList notItems);

// The missed lines of paneLines, trimmed, in order.
QStringList missedOf(const QList<PaneLine> &lines);

// The colours of the line's status: its mark is the line's bar, its tint the
// line's background. None for a line without status: no bar and no background.
std::optional<StatusColors> lineColors(LineStatus status, Brightness brightness);

inline constexpr int paneWidthFirst = 360;
inline constexpr int paneWidthMin = 260;
inline constexpr int paneWidthMax = 700;
// The pane's width after the splitter moved by dx (to the left is negative).
int paneWidthAfterDrag(int width, int dx);

// How long the undo of a line marked as not an item is offered.
inline constexpr std::chrono::milliseconds notItemUndoShown{5000};

// "1 γραμμή …" or "{n} γραμμές …", translated.
QString missText(qsizetype count);

// The row a missed line becomes once an item is chosen for it; its id is the
// order's to give.
engine::Row rowFromLine(const QString &line, const engine::Item &item);

}  // namespace ui

/*
 * Holds the pane's decisions as functions without widgets, so the desktop pane and the phone's
 * sheet can draw from the same statuses and colours. A line's status comes from the rows traced
 * back to it and their scores, or from the caller's looksMissing test when it made none. A missed
 * line can then become a row through rowFromLine.
 */
#include "ui/order/mail_pane_rules.h"

#include "app/storage/translation.h"
#include "engine/analysis.h"
#include "engine/catalog_item.h"
#include "engine/quantity.h"
#include "engine/row.h"

#include <algorithm>

namespace ui {

QList<PaneLine> paneLines(const QStringList &lines, const QList<engine::Row> &rows,
                          const std::function<bool(const QString &)> &looksMissing, const QStringList &history)
{
    QList<PaneLine> shown;
    shown.reserve(lines.size() + history.size());
    const QStringList sources = engine::lineSources(rows);
    for (const QString &line : lines) {
        PaneLine pane{line};
        const QList<qsizetype> made = engine::rowPositionsOfLine(line, sources);
        // Rows are remembered by id, since the positions hold only for this list of rows.
        for (qsizetype at : made)
            pane.rowIds << rows[at].id;
        if (!made.isEmpty()) {
            // One unsure row is enough for a check: of two rows, one at sureScore and one a point
            // below, the line is not ok. The test for an empty list comes first because all_of is
            // true for no rows.
            const bool sure = std::all_of(made.begin(), made.end(),
                                          [&rows](qsizetype at) { return rows[at].score >= engine::sureScore; });
            pane.status = sure ? LineStatus::ok : LineStatus::check;
        } else if (!line.trimmed().isEmpty() && looksMissing(line)) {
            pane.status = LineStatus::miss;
        }
        shown << pane;
    }
    for (const QString &line : history)
        shown << PaneLine{line, LineStatus::none, {}};
    return shown;
}

PaneLinesBasis paneLinesBasis(const QStringList &lines, const QList<engine::Row> &rows, QStringList notItems)
{
    // The lists follow the row order, so adding, removing or reordering rows makes two bases
    // differ. A changed name, quantity or unit does not.
    PaneLinesBasis basis{lines, {}, {}, {}, std::move(notItems)};
    for (const engine::Row &row : rows) {
        basis.ids << row.id;
        basis.scores << row.score;
        basis.sources << row.src;
    }
    return basis;
}

QStringList missedOf(const QList<PaneLine> &lines)
{
    QStringList missed;
    for (const PaneLine &line : lines) {
        if (line.status == LineStatus::miss)
            missed << line.text.trimmed();
    }
    return missed;
}

std::optional<StatusColors> lineColors(LineStatus status, Brightness brightness)
{
    switch (status) {
    case LineStatus::ok:
        return statusColors(PillKind::ok, brightness);
    case LineStatus::check:
        return statusColors(PillKind::warn, brightness);
    case LineStatus::miss:
        return statusColors(PillKind::red, brightness);
    case LineStatus::none:
        break;
    }
    return std::nullopt;
}

int paneWidthAfterDrag(int width, int dx)
{
    // The pane grows when the splitter moves left: 360 with dx -40 gives 400, while 360 with dx
    // 150 gives 210, which is raised to the minimum of 260.
    return std::clamp(width - dx, paneWidthMin, paneWidthMax);
}

QString missText(qsizetype count)
{
    // Only 1 has its own sentence; 0 takes the plural form.
    if (count == 1)
        return app::i18n::tr(QStringLiteral("1 γραμμή του email (κόκκινη) μοιάζει με είδος αλλά δεν πέρασε"));
    return app::i18n::trf(QStringLiteral("{0} γραμμές του email (κόκκινες) μοιάζουν με είδη αλλά δεν πέρασαν"), count);
}

engine::Row rowFromLine(const QString &line, const engine::Item &item)
{
    const engine::QtyUnit quantity = engine::qtyUnit(line);
    engine::Row row;
    row.src = line;
    row.code = item.code();
    row.name = item.name();
    // Quantity and unit fall back separately, so a line with a number but no unit keeps its number
    // and is counted in pieces.
    row.qty = quantity.qty.isEmpty() ? QStringLiteral("1") : quantity.qty;
    row.unit = quantity.unit.isEmpty() ? engine::unitPieces : quantity.unit;
    row.score = 100;
    row.how = engine::how::manual;
    return row;
}

}  // namespace ui

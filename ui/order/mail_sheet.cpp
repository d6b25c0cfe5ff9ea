/*
 * Builds the phone's view of a read message once, from the lines it is given: header, colour
 * legend, divider and a scrolling list of coloured lines. Statuses come ready in the PaneLine list
 * and their colours from lineColors, as on the desktop pane. Nothing here updates the sheet later,
 * so changed lines need a new one.
 */
#include "ui/order/mail_sheet.h"

#include "ui/common/plain_label.h"
#include "ui/common/plain_scroll_p.h"
#include "ui/common/tap_frame.h"
#include "ui/order/touch_order_rules.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui {

// The sheet belongs to the given parent. If there is a missed line, missTap must hold a function,
// since calling an empty std::function throws.
QWidget *mailSheetLines(const app::Order &order, const QList<PaneLine> &lines, Brightness brightness, QWidget *parent,
                        std::function<void(const QString &)> missTap)
{
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("mailLines"));
    QLabel *header = plainLabel(sheet, QStringLiteral("mailSheetHeader"));
    header->setText(mailSheetHeader(order.read));
    header->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->setStyleSheet(QStringLiteral("font-size: 12px;"));
    QLabel *legend = plainLabel(sheet, QStringLiteral("mailSheetLegend"));
    legend->setText(mailSheetLegend());
    legend->setWordWrap(true);
    legend->setProperty("tone", QStringLiteral("muted"));
    legend->setStyleSheet(QStringLiteral("font-size: 12px;"));
    auto *divider = new QFrame(sheet);
    divider->setProperty("rule", true);

    auto *list = new QWidget(sheet);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    for (const PaneLine &line : lines) {
        const std::optional<StatusColors> colors = lineColors(line.status, brightness);
        TapFrame *item = new TapFrame(list);
        // Missed lines get their own object name, which tells them apart from the lines that take
        // no tap.
        item->setObjectName(line.status == LineStatus::miss ? QStringLiteral("missedMailLine")
                                                            : QStringLiteral("mailLine"));
        // A line without status keeps the sheet's own background, and its text is muted further
        // down.
        if (colors)
            item->setStyleSheet(
                QStringLiteral("QFrame { background-color: %1; border-radius: 6px; }").arg(colors->tint.name()));
        // The callback and the line's text are copied into the connection, because a tap comes
        // long after this function and its references are gone. The text is passed as it stands in
        // the message, not trimmed.
        if (line.status == LineStatus::miss)
            QObject::connect(item, &TapFrame::tapped, item, [missTap, text = line.text] { missTap(text); });
        else
            item->setCursor(Qt::ArrowCursor);
        QLabel *text = plainLabel(item, QStringLiteral("mailLineText"));
        text->setText(line.text);
        text->setWordWrap(true);
        if (!colors)
            text->setProperty("tone", QStringLiteral("muted"));
        auto *itemLayout = new QHBoxLayout(item);
        itemLayout->setContentsMargins(8, 4, 8, 4);
        itemLayout->addWidget(text);
        listLayout->addWidget(item);
    }
    // The stretch takes the spare height, so a short message stays at the top instead of having
    // its lines spread out.
    listLayout->addStretch(1);
    QScrollArea *scroll = plainScroll(list, sheet);

    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(header);
    layout->addWidget(legend);
    layout->addWidget(divider);
    // Only the scroll area has a stretch factor, so it takes the remaining height while header and
    // legend stay in view.
    layout->addWidget(scroll, 1);
    return sheet;
}

}  // namespace ui

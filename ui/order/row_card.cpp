/*
 * Builds the card of one order row: a count box on the left, and beside it a column with the name,
 * details, an optional extra widget and the source. The constructor does all the work: it derives
 * colours and texts from the row, copies them into child widgets and keeps no link to the row. A
 * row that changes later therefore needs a new card.
 */
#include "ui/order/row_card.h"

#include "ui/common/pill.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme_p.h"
#include "ui/order/touch_order_rules.h"

#include <QColor>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui {

RowCard::RowCard(const engine::Row &row, QWidget *trailing, QWidget *parent) : TapFrame(parent)
{
    setObjectName(QStringLiteral("rowCard"));
    const Brightness brightness = brightnessOf(palette());
    const ColorScheme &scheme = colorScheme(brightness);
    const CardColors &colors = rowCardColors(row, brightness);
    // Half transparent, so the card's own background shows through the count box.
    QColor box = QColor::fromRgba(scheme.primaryContainer);
    box.setAlphaF(0.5f);
    // The rules name their frames by object name because QLabel is a QFrame too: a bare QFrame
    // rule would draw a border round the labels as well. The names set in this constructor must
    // match these selectors.
    setStyleSheet(QStringLiteral("QFrame#rowCard { background-color: %1; border: 1px solid %2; border-radius: 16px; }"
                                 "QFrame#countBox { background-color: %3; border-radius: 12px; }"
                                 "QLabel[small=\"true\"] { font-size: 12px; color: %4; }")
                      .arg(cssColor(colors.background), cssColor(colors.border), cssColor(box),
                           cssColor(scheme.onSurfaceVariant)));

    const RowCardTexts texts = rowCardTexts(row);
    auto *count = new QFrame(this);
    count->setObjectName(QStringLiteral("countBox"));
    // A fixed width makes the names start at the same place on every card, whatever the number.
    count->setFixedWidth(58);
    QLabel *number = plainLabel(count, QStringLiteral("cardNumber"));
    number->setText(texts.number);
    number->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 800;"));
    QLabel *unit = plainLabel(count, QStringLiteral("cardUnit"));
    unit->setText(texts.numberUnit);
    // Picked up by the small rule in the card's style sheet, which sets size and colour.
    unit->setProperty("small", true);
    auto *countLayout = new QVBoxLayout(count);
    countLayout->setContentsMargins(4, 8, 4, 8);
    countLayout->setSpacing(0);
    // The equal stretches above and below keep number and unit in the middle when a long name
    // makes the card taller.
    countLayout->addStretch(1);
    countLayout->addWidget(number, 0, Qt::AlignHCenter);
    countLayout->addWidget(unit, 0, Qt::AlignHCenter);
    countLayout->addStretch(1);

    QLabel *name = plainLabel(this, QStringLiteral("cardName"));
    name->setText(texts.name);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(8);
    firstLine->addWidget(name, 1);
    if (!texts.checkPill.isEmpty()) {
        auto *pill = new Pill(texts.checkPill, PillKind::warn, this);
        pill->setObjectName(QStringLiteral("cardCheck"));
        // Aligned to the top, so the pill stays beside the first line of a name that wraps.
        firstLine->addWidget(pill, 0, Qt::AlignTop);
    }
    QLabel *details = plainLabel(this, QStringLiteral("cardDetails"));
    details->setText(texts.details);
    details->setWordWrap(true);
    details->setProperty("small", true);
    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(3);
    textColumn->addLayout(firstLine);
    textColumn->addWidget(details);
    if (trailing) {
        // The column belongs to no widget yet, so adding to it would not set a parent. This makes
        // the card the owner straight away, and the caller must not delete the widget as well.
        trailing->setParent(this);
        textColumn->addWidget(trailing);
    }
    if (!texts.source.isEmpty()) {
        QLabel *source = plainLabel(this, QStringLiteral("cardSource"));
        source->setText(texts.source);
        source->setWordWrap(true);
        // Styled by itself instead of through the small property, as it needs italics and a
        // different colour.
        source->setStyleSheet(
            QStringLiteral("font-size: 12px; font-style: italic; color: %1;").arg(cssColor(scheme.outline)));
        textColumn->addWidget(source);
    }

    // Installs the layout on the card; the text column takes all width left beside the count box.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 14, 10);
    layout->setSpacing(12);
    layout->addWidget(count);
    layout->addLayout(textColumn, 1);
}

}  // namespace ui

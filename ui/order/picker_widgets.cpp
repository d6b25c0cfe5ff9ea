/*
 * Builds the search bar and the two-line list of a picker page and lays them out. The entries pass
 * through the list's items: fillPickerList stores the title as display text and the subtitle under
 * subtitleRole, and TwoLineDelegate reads both back when painting. The Qt parents own the widgets,
 * so the returned pointers are for use, not for deletion.
 */
#include "ui/order/picker_widgets_p.h"

#include "ui/common/theme_p.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int subtitleRole = Qt::UserRole + 1;
constexpr int lineMarginX = 16;
constexpr int lineMarginY = 9;

// Name above, second line below in the muted colour, a thin rule under each.
class TwoLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QFontMetrics metrics(option.font);
        // Two text lines, both margins and 2 spare pixels: a font 20 pixels high gives 40 + 18 + 2
        // = 60. The texts play no part, so entries of one font are equally high.
        return {option.rect.width(), 2 * metrics.height() + 2 * lineMarginY + 2};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ColorScheme &colors = colorScheme(brightnessOf(option.palette));
        // The view paints its entries with one painter, so pen changes must be undone before the
        // next entry.
        painter->save();
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            painter->fillRect(option.rect, QColor::fromRgba(colors.surfaceContainerLow));
        const QFontMetrics metrics(option.font);
        const QRect text = option.rect.adjusted(lineMarginX, lineMarginY, -lineMarginX, -lineMarginY);
        painter->setPen(QColor::fromRgba(colors.onSurface));
        // Each text gets one line and is cut with an ellipsis, since the fixed height leaves no
        // room for wrapping.
        painter->drawText(QRect(text.left(), text.top(), text.width(), metrics.height()), Qt::AlignLeft,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        painter->setPen(QColor::fromRgba(colors.onSurfaceVariant));
        painter->drawText(QRect(text.left(), text.top() + metrics.height(), text.width(), metrics.height()),
                          Qt::AlignLeft,
                          metrics.elidedText(index.data(subtitleRole).toString(), Qt::ElideRight, text.width()));
        QColor rule = QColor::fromRgba(colors.outlineVariant);
        rule.setAlphaF(0.6f);
        painter->setPen(rule);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

}  // namespace

SearchBar searchBar(QWidget *parent, const QString &hint)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("searchBar"));
    // Dynamic properties like this one can be matched by style sheet selectors. They are set
    // before the first showing; a later change would need the style to be applied again.
    bar->setProperty("bar", QStringLiteral("tinted"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *field = new QLineEdit(bar);
    field->setObjectName(QStringLiteral("searchField"));
    field->setPlaceholderText(hint);
    field->setProperty("frameless", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(field, 1);
    // The layout is handed out too, so a caller can put more widgets beside the field, which takes
    // the spare width.
    return {bar, field, layout};
}

QListWidget *pickerList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("pickerList"));
    list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one entry and use its size for the rest, which holds because sizeHint
    // ignores the texts.
    list->setUniformItemSizes(true);
    // Mouse moves arrive with no button held, in keeping with the hover tint that the delegate
    // paints.
    list->setMouseTracking(true);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted along.
    list->setItemDelegate(new TwoLineDelegate(list));
    return list;
}

void layOutPickerPage(QWidget *page, const SearchBar &bar, QListWidget *list)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.bar);
    layout->addWidget(list, 1);
    // Focus given to the page goes to the search field, so typing can start at once.
    page->setFocusProxy(bar.field);
}

void fillPickerList(QListWidget *list, const QList<PickerLine> &lines)
{
    // Deletes the old items, so pointers to them must not be kept across a refill.
    list->clear();
    for (const PickerLine &line : lines) {
        // Constructing the item with the list appends it, which keeps the order of lines and gives
        // the list ownership.
        auto *item = new QListWidgetItem(line.title, list);
        item->setData(subtitleRole, line.subtitle);
    }
}

}  // namespace ui

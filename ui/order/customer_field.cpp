/*
 * A line edit that opens a list of suggestions when the user types or presses the arrow at its
 * end. Each opening passes the current text to the suggest callback, keeps the answer in
 * m_suggested and copies it row by row into the model behind the completer. Activating a row sends
 * the customer at the same position to the choose callback; the field does not put the name into
 * its own text. Matching is left to the callback, while the completer supplies the popup and its
 * keys.
 */
#include "ui/order/customer_field_p.h"

#include "ui/common/painted_icon_p.h"
#include "ui/common/theme_p.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QIcon>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui {

namespace {

// Holds the customer's code beside the name in each model item; showSuggestions writes it and the
// delegate reads it.
constexpr int codeRole = Qt::UserRole;
constexpr int listWidthMost = 560;
constexpr int listHeightMost = 320;
constexpr int itemPadding = 6;
constexpr int codePixels = 12;

// The customer's name and, under it when there is one, the code in small dimmed letters.
class SuggestionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QFont codeFont(const QFont &font)
    {
        QFont small = font;
        small.setPixelSize(codePixels);
        return small;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // With a name line of 18 pixels and a code line of 15, a row is 18 + 12 + 15 = 45 high, or
        // 30 without a code.
        int height = option.fontMetrics.height() + 2 * itemPadding;
        if (!index.data(codeRole).toString().isEmpty())
            height += QFontMetrics(codeFont(option.font)).height();
        return {option.rect.width(), height};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style draws only the row's background here. Text and selection are taken out because
        // both are painted by hand below; left in, the name would appear twice.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.state &= ~QStyle::State_Selected;
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        const ColorScheme &scheme = colorScheme(brightnessOf(option.palette));
        // The highlight is the one Enter takes, whether or not the arrows moved it.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        if (view && view->currentIndex() == index) {
            QColor tint = QColor::fromRgba(scheme.primary);
            tint.setAlphaF(0.14f);
            painter->fillRect(option.rect, tint);
        }
        // Name and code share this rectangle, one at its top and one at its bottom; the height
        // from sizeHint keeps them apart.
        const QRect text = option.rect.adjusted(10, itemPadding, -10, -itemPadding);
        // The view uses the same painter for the other rows, so the pen and font set here must not
        // outlast this one.
        painter->save();
        painter->setPen(QColor::fromRgba(scheme.onSurface));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        const QString code = index.data(codeRole).toString();
        if (!code.isEmpty()) {
            painter->setFont(codeFont(option.font));
            painter->setPen(QColor::fromRgba(scheme.onSurfaceVariant));
            painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, code);
        }
        painter->restore();
    }
};

QIcon dropDownArrowIcon(const QColor &color)
{
    return paintedIcon(16, color, [](QPainter &painter) {
        const QPointF chevron[] = {{4.5, 6.5}, {8, 10}, {11.5, 6.5}};
        painter.drawPolyline(chevron, 3);
    });
}

}  // namespace

CustomerField::CustomerField(Suggest suggest, Choose choose, QWidget *parent)
    : QLineEdit(parent)
    , m_suggest(std::move(suggest))
    , m_model(new QStandardItemModel(this))
    , m_completer(new QCompleter(m_model, this))
{
    setObjectName(QStringLiteral("customerField"));
    // Bound by hand rather than as the field's completer, which would open the
    // list as wide as the field and put a highlighted name into the text.
    m_completer->setWidget(this);
    // Shows every row of the model. The callback has already chosen the matches, and the
    // completer's own filter could drop some of them.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->popup()->setObjectName(QStringLiteral("customerSuggestions"));
    // A view does not own its delegate, so the popup is also given as its parent.
    m_completer->popup()->setItemDelegate(new SuggestionDelegate(m_completer->popup()));
    QAction *open =
        addAction(dropDownArrowIcon(palette().color(QPalette::PlaceholderText)), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("customerDropDown"));
    connect(open, &QAction::triggered, this, &CustomerField::showSuggestions);
    // textEdited comes only from the user's editing; a setText by the program does not open the
    // list.
    connect(this, &QLineEdit::textEdited, this, &CustomerField::showSuggestions);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this, choose = std::move(choose)](const QModelIndex &index) {
                // In unfiltered mode the completer's rows are the model's rows, so the row is also
                // the position in m_suggested.
                if (index.row() >= 0 && index.row() < m_suggested.size())
                    choose(m_suggested[index.row()]);
            });
}

void CustomerField::showSuggestions()
{
    // List and model are replaced together, since a row and its customer are matched by position
    // alone.
    m_suggested = m_suggest(text());
    m_model->clear();
    for (const engine::Customer &customer : m_suggested) {
        auto *item = new QStandardItem(customer.name);
        item->setData(customer.code, codeRole);
        m_model->appendRow(item);
    }
    if (m_suggested.isEmpty()) {
        // The popup may still be open from the previous letter.
        m_completer->popup()->hide();
        return;
    }
    QAbstractItemView *list = m_completer->popup();
    // The first row's height stands for all. The lower bound of 1 keeps the division below valid.
    const int rowHeight = std::max(1, list->sizeHintForRow(0));
    // Rows 45 high give 314 / 45, so 6 show at once and the rest scroll; a very tall row still
    // leaves one.
    m_completer->setMaxVisibleItems(std::max(1, (listHeightMost - 6) / rowHeight));
    // The rectangle is in the field's coordinates and the list opens against it. A field 700 wide
    // gets a list of 560, one 300 wide a list of 300.
    m_completer->complete(QRect(0, 0, std::min(listWidthMost, width()), height()));
    // Enter takes the first one until the arrow keys move the highlight.
    list->selectionModel()->setCurrentIndex(m_completer->completionModel()->index(0, 0), QItemSelectionModel::NoUpdate);
}

QAbstractItemView *CustomerField::suggestionList() const
{
    return m_completer->popup();
}

}  // namespace ui

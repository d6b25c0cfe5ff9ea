/*
 * Lets the clerk search the catalog and take one product from a table. Each change of the text or
 * of the inactive box goes through searchAgain() to CatalogSearch, whose found signal brings the
 * results back to showResults(), which fills the table from them. Table row n stands for result n,
 * so the highlight is an index into both. Choosing emits the item, and open() wraps the widget in
 * a dialog and turns its signals into the coroutine's result. Enter pressed before the results are
 * in is remembered in m_choosePending and carried out when they arrive.
 */
#include "ui/order/desk_item_picker.h"

#include "app/storage/translation.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/order/catalog_search.h"
#include "ui/order/picker_rules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int pickerRowHeight = 34;
constexpr int codeWidth = 110;
constexpr int auxWidth = 130;
constexpr QSize dialogSize{960, 560};
enum Column { code, name, aux, supplier };

// Makes a read-only cell, in the theme's own text colour when no colour is given. Texts longer
// than nine characters, not counting outer spaces, also get a tooltip, since a narrow column may
// elide them.
QTableWidgetItem *cell(const QString &text, const std::optional<QRgb> &color)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (color)
        item->setForeground(QColor::fromRgba(*color));
    if (text.trimmed().size() > 9)
        item->setToolTip(plainToolTipText(text));
    return item;
}

}  // namespace

DeskItemPicker::DeskItemPicker(std::shared_ptr<const engine::Catalog> catalog, const QString &query, QWidget *parent)
    : QWidget(parent)
    , m_search(new CatalogSearch(std::move(catalog), listed, this))
    , m_field(new QLineEdit(query, this))
    , m_inactive(new QCheckBox(app::i18n::tr(QStringLiteral("και ανενεργά")), this))
    , m_table(new QTableWidget(0, 4, this))
    , m_footer(new QLabel(this))
    , m_choose(new QPushButton(app::i18n::tr(QStringLiteral("Επιλογή")), this))
{
    setObjectName(QStringLiteral("deskItemPicker"));
    auto *title = new QLabel(app::i18n::tr(QStringLiteral("Επιλογή είδους")), this);
    title->setProperty("role", QStringLiteral("title"));
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("closePicker"));
    close->setProperty("flat", true);
    setPlainToolTip(close, app::i18n::tr(QStringLiteral("Κλείσιμο")));
    auto *titleLine = new QHBoxLayout;
    titleLine->addWidget(title, 1);
    titleLine->addWidget(close);

    m_field->setObjectName(QStringLiteral("deskSearchField"));
    m_field->setPlaceholderText(app::i18n::tr(QStringLiteral("Αναζήτηση (όνομα ή κωδικός)")));
    m_inactive->setObjectName(QStringLiteral("includeInactive"));
    auto *searchLine = new QHBoxLayout;
    searchLine->addWidget(m_field, 1);
    searchLine->addWidget(m_inactive);

    m_table->setObjectName(QStringLiteral("deskItemTable"));
    m_table->setProperty("picker", true);
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(pickerRowHeight);
    // The column titles on a tinted bar of their own, as wide as the columns.
    auto *titles = new QWidget(this);
    titles->setObjectName(QStringLiteral("columnTitles"));
    titles->setProperty("bar", QStringLiteral("tinted"));
    titles->setAttribute(Qt::WA_StyledBackground);
    auto *titlesLayout = new QHBoxLayout(titles);
    titlesLayout->setContentsMargins(1, 0, 1, 0);
    titlesLayout->setSpacing(0);
    for (const QString &columnTitle : {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"),
                                       QStringLiteral("Βοηθ. κωδικός"), QStringLiteral("Προμηθευτής")}) {
        auto *label = new QLabel(app::i18n::tr(columnTitle), titles);
        label->setProperty("role", QStringLiteral("columnTitle"));
        label->setContentsMargins(5, 7, 5, 7);
        m_columnTitles << label;
        titlesLayout->addWidget(label);
    }
    titlesLayout->addStretch(1);
    m_table->setColumnWidth(code, codeWidth);
    m_table->setColumnWidth(aux, auxWidth);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    // The table never takes the focus, so a click on a row leaves the keyboard in the search
    // field.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setToolTipRest(m_table->viewport(), fullTextRest);
    // The viewport is watched for its resizes, because the column widths are computed from its
    // width and not from the table's.
    m_table->viewport()->installEventFilter(this);

    m_footer->setObjectName(QStringLiteral("deskPickerFooter"));
    m_footer->setProperty("tone", QStringLiteral("outline"));
    m_choose->setObjectName(QStringLiteral("chooseItem"));
    m_choose->setProperty("filled", true);
    tipped(QStringLiteral("Επιλογή"), m_choose);
    auto *footer = new QHBoxLayout;
    footer->addWidget(m_footer, 1);
    footer->addWidget(m_choose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(titleLine);
    layout->addLayout(searchLine);
    auto *tableBlock = new QVBoxLayout;
    tableBlock->setSpacing(0);
    tableBlock->addWidget(titles);
    tableBlock->addWidget(m_table, 1);
    layout->addLayout(tableBlock, 1);
    layout->addLayout(footer);
    setFocusProxy(m_field);
    // Up and Down have to move the highlight from whichever of these controls has the focus, so
    // eventFilter() sees their keys first.
    for (QWidget *child : {static_cast<QWidget *>(m_field), static_cast<QWidget *>(m_inactive),
                           static_cast<QWidget *>(m_choose), static_cast<QWidget *>(close)})
        child->installEventFilter(this);

    connect(close, &QPushButton::clicked, this, &DeskItemPicker::closeRequested);
    connect(m_field, &QLineEdit::textChanged, this, &DeskItemPicker::searchAgain);
    connect(m_field, &QLineEdit::returnPressed, this, &DeskItemPicker::choose);
    connect(m_inactive, &QCheckBox::toggled, this, &DeskItemPicker::searchAgain);
    connect(m_choose, &QPushButton::clicked, this, &DeskItemPicker::choose);
    connect(m_search, &CatalogSearch::found, this, &DeskItemPicker::showResults);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row) { setHighlight(row); });
    // The click is checked against current() because, while a newer search runs, the rows on show
    // may no longer match the results.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (m_search->current() && row >= 0 && row < m_search->results().size())
            emit chosen(m_search->results()[row]);
    });
    // The field got its query before textChanged was connected, so the first search has to be
    // started by hand.
    searchAgain();
}

// With current results this emits the highlighted one, or nothing when the list is empty.
// Otherwise it only sets m_choosePending, and showResults() calls it again, so Enter straight
// after typing never takes a row of the previous search.
void DeskItemPicker::choose()
{
    if (!m_search->current()) {
        m_choosePending = true;
        return;
    }
    const QList<engine::Item> &results = m_search->results();
    if (m_highlight < results.size())
        emit chosen(results[m_highlight]);
}

// Refits the columns when the viewport is resized, and turns Up and Down into highlight moves.
// Those two keys are swallowed, so the focused control does not act on them as well; everything
// else passes on.
bool DeskItemPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            setHighlight(movedHighlight(m_highlight, m_table->rowCount(), key == Qt::Key_Down ? 1 : -1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The highlight goes back to the first row, since the old position means nothing in a new result
// list. The box says whether to include inactive items while the search takes the opposite, hence
// the negation.
void DeskItemPicker::searchAgain()
{
    m_highlight = 0;
    m_search->search(m_field->text(), !m_inactive->isChecked());
}

void DeskItemPicker::showResults()
{
    const QList<engine::Item> &results = m_search->results();
    const ColorScheme &colors = colorScheme(brightnessOf(palette()));
    m_table->setRowCount(int(results.size()));
    for (int row = 0; row < results.size(); ++row) {
        const engine::Item &item = results[row];
        // An inactive item's name is muted and its code takes the outline colour instead of the
        // primary one.
        const std::optional<QRgb> muted = item.active() ? std::nullopt : std::optional<QRgb>(colors.onSurfaceVariant);
        m_table->setItem(row, code, cell(item.code(), item.active() ? colors.primary : colors.outline));
        m_table->setItem(row, name, cell(item.name(), muted));
        m_table->setItem(row, aux, cell(item.aux(), std::nullopt));
        m_table->setItem(row, supplier, cell(item.supplier(), std::nullopt));
    }
    m_footer->setText(deskPickerFooter(int(results.size()), m_inactive->isChecked()));
    m_choose->setEnabled(!results.isEmpty());
    // The clerk may have moved the highlight after the search began, so it is fitted to the new
    // row count rather than reset.
    setHighlight(keptHighlight(m_highlight, int(results.size())));
    if (m_choosePending) {
        // The flag is cleared before the call because choose() sets it again if these results are
        // already out of date.
        m_choosePending = false;
        choose();
    }
}

// The row is stored even when the table has no such row: with no results the highlight is 0 and
// nothing is selected. Callers with rows to show must fill the table first.
void DeskItemPicker::setHighlight(int row)
{
    m_highlight = row;
    if (row < m_table->rowCount()) {
        m_table->selectRow(row);
        m_table->scrollToItem(m_table->item(row, code));
    }
}

// Shares the viewport's width among the columns and gives the title labels above the same widths,
// so that both stay aligned. With 958 pixels, 718 are left after the fixed columns: the name gets
// 478 and the supplier 240.
void DeskItemPicker::fitColumns()
{
    // The name takes four parts of what the fixed columns leave, the supplier two.
    const int rest = std::max(0, m_table->viewport()->width() - codeWidth - auxWidth);
    // The supplier takes the remainder instead of its own division, so rounding loses no pixel.
    // The order has to match the Column enum, which indexes this array.
    const int widths[] = {codeWidth, rest * 4 / 6, auxWidth, rest - rest * 4 / 6};
    for (int column = code; column <= supplier; ++column) {
        m_table->setColumnWidth(column, widths[column]);
        m_columnTitles[column]->setFixedWidth(widths[column]);
    }
}

// Gives the chosen item, or none when the dialog is closed without a choice. The item is kept in
// the coroutine's own frame while it waits, and the handler stores it before it answers, so it is
// there when the coroutine resumes.
QCoro::Task<std::optional<engine::Item>>
DeskItemPicker::open(QWidget *context, std::shared_ptr<const engine::Catalog> catalog, QString query)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("deskItemDialog"));
    dialog->setCardWidth(dialogSize.width());
    auto *picker = new DeskItemPicker(std::move(catalog), query, dialog->card());
    picker->setFixedHeight(dialogSize.height() - 40);
    dialog->setContent(picker);
    dialog->setInitialFocus(picker);
    std::optional<engine::Item> chosen;
    connect(picker, &DeskItemPicker::chosen, dialog, [dialog, &chosen](const engine::Item &item) {
        chosen = item;
        dialog->answer(1);
    });
    // Closing answers with no value, which is what tells it apart from the 1 given after a choice.
    connect(picker, &DeskItemPicker::closeRequested, dialog, [dialog] { dialog->answer(std::nullopt); });
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await reply;
    if (!answer)
        co_return std::nullopt;
    co_return chosen;
}

}  // namespace ui

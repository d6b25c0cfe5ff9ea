/*
 * Shows one order as a card with an editable table, next to a pane with the lines of its mail.
 * Commands from buttons, menus, keys and double clicks find the selected row through commandRow(),
 * change the shared app::Order directly and report through rowsEdited(); refresh() then brings the
 * widgets in line with the order again. Commands that ask something run as coroutines, which keep
 * a row's id and look the row up again after the wait, since the rows may have changed. The
 * selection is an id for the same reason. While m_reanalysing is set, the row commands do nothing.
 */
#include "ui/order/desk_order_view.h"

#include "app/orders/order.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "engine/catalog.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/flow_layout.h"
#include "ui/common/pill.h"
#include "ui/common/screen_operation.h"
#include "ui/common/short_texts.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/order/customer_field_p.h"
#include "ui/order/desk_item_picker.h"
#include "ui/order/desk_row_commands.h"
#include "ui/order/desk_rows_model_p.h"
#include "ui/order/desk_table_delegate_p.h"
#include "ui/order/mail_pane.h"
#include "ui/order/missed_line.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_page.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace ui {

namespace i18n = app::i18n;

namespace {

constexpr int labelWidth = 118;
constexpr int orderNoWidth = 170;
constexpr int askFieldWidth = 420;
// The limit for each of the two caches in measureColumns(). A cache that has grown past it is
// emptied whole and fills again from the texts then in use.
constexpr qsizetype measuredTextsKept = 20000;
// The card's margins and frame around its table, before it is laid out.
constexpr int cardChrome = 42;

// Makes a label that shows its text literally. Names and mail text may contain angle brackets,
// which QLabel would otherwise be free to read as rich text.
QLabel *plain(QWidget *parent, const QString &objectName = {})
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The strip between the card and the pane; dragging it moves the pane's edge.
class Splitter final : public QWidget {
public:
    Splitter(std::function<void(int)> dragged, QWidget *parent) : QWidget(parent), m_dragged(std::move(dragged))
    {
        setObjectName(QStringLiteral("paneSplitter"));
        setFixedWidth(14);
        setCursor(Qt::SplitHCursor);
    }

protected:
    // Positions are global because the strip itself moves during the drag, which would shift local
    // coordinates under the pointer.
    void mousePressEvent(QMouseEvent *event) override { m_from = event->globalPosition().toPoint().x(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int x = event->globalPosition().toPoint().x();
        // Reports the step since the last event, not the distance from the press: a press at 500
        // followed by moves to 510 and 515 gives 10, then 5. The receiver therefore adds each step
        // to the width it has now.
        m_dragged(x - m_from);
        m_from = x;
    }

private:
    std::function<void(int)> m_dragged;
    int m_from = 0;
};

// Reduces a key event to the keys the table acts on. Only a Return without the keypad modifier
// counts as enter; the keypad's own Key_Enter falls to the default and is left to others.
TableKey tableKeyOf(const QKeyEvent &event)
{
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Delete:
        return TableKey::deleteRow;
    case Qt::Key_Down:
        return TableKey::down;
    case Qt::Key_Up:
        return TableKey::up;
    case Qt::Key_Return:
        return keypad ? TableKey::other : TableKey::enter;
    default:
        return TableKey::other;
    }
}

// The button gets no text here. Its Greek label is kept as a property, from which retranslate()
// sets the text and tooltip in the current language, so a change of language needs no new button.
QPushButton *outlined(const QString &greekLabel, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setProperty("greek", greekLabel);
    button->setProperty("chip", true);
    return button;
}

}  // namespace

// Builds the widgets once and leaves most of them without text, since the wording comes from
// retranslate(). The constructor itself ends with recomputeLines() only, so refresh() has to run
// before the view reads properly. The controls that belong to the page arrive separately through
// adopt().
DeskOrderView::DeskOrderView(app::AppState &state, std::shared_ptr<app::Order> order, OrderPage &page, Hooks hooks,
                             QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_order(std::move(order))
    , m_page(page)
    , m_hooks(std::move(hooks))
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
{
    setObjectName(QStringLiteral("deskOrder"));
    m_card = new QFrame(m_row);
    QFrame *card = m_card;
    card->setObjectName(QStringLiteral("deskCard"));
    card->setProperty("card", true);

    // Header.
    m_title = plain(card, QStringLiteral("deskTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    m_subtitle = plain(card, QStringLiteral("deskSubtitle"));
    m_subtitle->setProperty("tone", QStringLiteral("outline"));
    m_sure = new Pill(QString(), PillKind::ok, card);
    m_toCheck = new Pill(QString(), PillKind::warn, card);
    m_toCheck->setObjectName(QStringLiteral("rowsToCheck"));
    m_headerButtons = new QWidget(card);
    auto *headerButtons = new QHBoxLayout(m_headerButtons);
    headerButtons->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto *header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(m_sure);
    header->addWidget(m_toCheck);
    header->addWidget(m_headerButtons);

    // Customer line.
    m_customerLabel = plain(card);
    m_customerLabel->setFixedWidth(labelWidth);
    m_customer = new CustomerField(
        [this](const QString &text) {
            // The customer list may not be there, in which case the field suggests from an empty
            // one.
            const auto customers = m_state.customers();
            return customerSuggestions(customers ? customers->list() : QList<engine::Customer>{}, text,
                                       m_order->customer);
        },
        [this](const engine::Customer &customer) { chooseCustomer(customer); }, card);
    m_customerBox = plain(card, QStringLiteral("customerBox"));
    m_customerIcon = plain(card, QStringLiteral("customerIcon"));
    m_customerIcon->setFixedSize(20, 20);
    m_customerIcon->setAlignment(Qt::AlignCenter);
    auto *customerLine = new QHBoxLayout;
    customerLine->addWidget(m_customerLabel);
    customerLine->addWidget(m_customer, 1);
    customerLine->addWidget(m_customerBox, 1);
    customerLine->addWidget(m_customerIcon);

    // Order line.
    m_orderNoLabel = plain(card);
    m_orderNoLabel->setFixedWidth(labelWidth);
    m_orderNo = new QLineEdit(m_order->orderNo, card);
    m_orderNo->setObjectName(QStringLiteral("orderNoField"));
    m_orderNo->setFixedWidth(orderNoWidth);
    m_orderNo->installEventFilter(this);
    // textEdited reports typing but not setText(), so the number that retranslate() writes into
    // the field does not come back here as an edit.
    connect(m_orderNo, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_order->orderNo = text.trimmed();
        m_hooks.changed();
    });
    m_paneChip = new QPushButton(card);
    m_paneChip->setObjectName(QStringLiteral("paneChip"));
    m_paneChip->setProperty("chip", true);
    m_paneChip->setCheckable(true);
    connect(m_paneChip, &QPushButton::clicked, this, [this](bool on) {
        // The settings are copied, changed in one field and saved as a whole. The job captures the
        // state and that copy, not the view.
        app::Settings settings = m_state.settings();
        settings.emailPane = on;
        app::AppState *state = &m_state;
        platform::runInBackground(runOnScreen(
            this, [state, settings] { return state->saveSettings(settings); }, statusFailure()));
        refresh();
    });
    m_orderLine = new QWidget(card);
    auto *orderLine = new FlowLayout(m_orderLine);
    orderLine->addWidget(m_orderNoLabel);
    orderLine->addWidget(m_orderNo);
    orderLine->addWidget(m_paneChip);

    // Table.
    m_model = new DeskRowsModel(m_order, this);
    m_model->setColumns(deskColumns(m_state.settings().emailPane));
    m_table = new QTableView(card);
    m_table->setObjectName(QStringLiteral("deskTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the row commands instead of walking its cells.
    m_table->setTabKeyNavigation(false);
    // The delegate and header are given the table as parent, which then owns them.
    m_table->setItemDelegate(new DeskCellDelegate(m_table));
    m_table->setWordWrap(false);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 16);
    m_table->setHorizontalHeader(new DeskHeader(m_table));
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->installEventFilter(this);
    setToolTipRest(m_table->viewport(), fullTextRest);
    // The cells draw the selection themselves: the row's own highlight stays clear.
    m_table->setStyleSheet(QStringLiteral("QTableView { selection-background-color: transparent; }"));
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.row() < m_order->rows.size())
            pick(m_order->rows[index.row()].id);
    });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &at) {
        // A right click on a row selects it first, so the menu acts on the row under the pointer.
        // On the empty area the selection stays as it was, and the menu opens for that.
        const QModelIndex index = m_table->indexAt(at);
        if (index.isValid() && index.row() < m_order->rows.size())
            pick(m_order->rows[index.row()].id);
        rowMenu(m_table->viewport()->mapToGlobal(at));
    });
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { doubleClicked(index.row(), index.column()); });
    m_empty = plain(card, QStringLiteral("noRows"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("tone", QStringLiteral("outline"));

    auto *notes = new QVBoxLayout;
    notes->setSpacing(2);
    // One label is made for each note, and retranslate() later reads the note at the same index
    // for every label. The order's list of notes must therefore not get shorter while this view
    // exists.
    for (qsizetype i = 0; i < m_order->read.notes.size(); ++i) {
        auto *label = plain(card, QStringLiteral("readNote"));
        label->setWordWrap(true);
        notes->addWidget(label);
        m_notes.append(label);
    }
    m_banner = plain(card, QStringLiteral("missedBanner"));
    m_banner->setWordWrap(true);
    m_banner->setContentsMargins(12, 8, 12, 8);

    // Row commands.
    auto *commands = new QHBoxLayout;
    // The order matters: retranslate() finds the buttons for its special tooltips by position in
    // m_commands, with 1 for the quantity, 2 for the unit and 3 for the confirmation. A button put
    // in between has to move those numbers too.
    const std::pair<QString, std::function<void()>> buttons[] = {
        {QStringLiteral("Αλλαγή είδους"), [this] { changeItem(); }},
        {QStringLiteral("Ποσότητα"), [this] { changeQuantity(); }},
        {QStringLiteral("ΤΕΜ / ΚΙΒ"), [this] { toggleUnit(); }},
        {QStringLiteral("Σωστό"), [this] { confirm(); }},
    };
    for (const auto &[label, run] : buttons) {
        QPushButton *button = outlined(label, card);
        connect(button, &QPushButton::clicked, this, run);
        m_commands << button;
        commands->addWidget(button);
    }
    m_more = outlined(QStringLiteral("Περισσότερα"), card);
    m_more->setObjectName(QStringLiteral("moreButton"));
    connect(m_more, &QPushButton::clicked, this, [this] {
        if (m_moreMenu && m_moreMenu->isVisible()) {
            m_moreMenu->close();
            return;
        }
        // The menu is made anew for what the order offers now. The old one
        // stops reporting first: while it is destroyed it is no menu any more.
        if (m_moreMenu)
            m_moreMenu->removeEventFilter(this);
        delete m_moreMenu;
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("moreMenu"));
        menu->installEventFilter(this);
        m_moreMenu = menu;
        // Sending needs a page that is not busy and an order with at least one row. The value is
        // taken as the menu opens, which is enough because the menu is rebuilt each time.
        const bool idle = !m_page.busy() && !m_order->rows.isEmpty();
        if (app::isHandOff(m_order->header.id))
            menu->addAction(i18n::tr(QStringLiteral("Γράψε τα προϊόντα")),
                            [this] { m_page.act(OrderPage::PageAction::writeProducts); });
        menu->addAction(i18n::tr(QStringLiteral("Προσθήκη είδους")), this, [this] { addRow(); })
            ->setEnabled(!m_reanalysing);
        menu->addAction(i18n::tr(QStringLiteral("Διαγραφή γραμμής (Delete)")), this, [this] { removeRow(); })
            ->setEnabled(!m_reanalysing);
        menu->addSeparator();
        menu->addAction(i18n::tr(QStringLiteral("Κείμενο email")), this, [this] { showText(); });
        if (!m_state.settings().officeEmail.isEmpty())
            menu->addAction(i18n::tr(QStringLiteral("Αποστολή στο γραφείο (email)")), this,
                            [this] { m_page.act(OrderPage::PageAction::send); })
                ->setEnabled(idle);
        menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });
    m_commands << m_more;
    commands->addWidget(m_more);
    commands->addStretch(1);
    m_passOn = new QWidget(card);
    auto *passOn = new QHBoxLayout(m_passOn);
    passOn->setContentsMargins(0, 0, 0, 0);
    passOn->addStretch(1);

    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 16, 20, 16);
    cardLayout->setSpacing(10);
    cardLayout->addLayout(header);
    cardLayout->addLayout(customerLine);
    cardLayout->addWidget(m_orderLine);
    cardLayout->addWidget(m_table, 1);
    cardLayout->addWidget(m_empty, 1);
    cardLayout->addLayout(notes);
    cardLayout->addWidget(m_banner);
    cardLayout->addLayout(commands);
    cardLayout->addWidget(m_passOn);

    // The drag handler uses m_pane, which is created just below. That works because the handler
    // captures the view and reads the member only when a drag happens.
    m_splitter = new Splitter(
        [this](int dx) {
            m_paneWidth = paneWidthAfterDrag(m_pane->width(), dx);
            fitWidth();
        },
        m_row);
    m_pane = new MailPane(m_state, *m_order, m_row);
    connect(m_pane, &MailPane::lineClicked, this, &DeskOrderView::lineClicked);
    auto *rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(card, 1);
    rowLayout->addWidget(m_splitter);
    rowLayout->addWidget(m_pane);

    m_scroll->setWidget(m_row);
    // The row follows the width of the scroll area until it reaches its minimum width, which
    // fitWidth() sets; below that it keeps the minimum and scrolls sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // This connection redraws the model's cells only. Labels, buttons and badges take the new
    // language when refresh() runs.
    connect(&i18n::languageNotifier(), &i18n::LanguageNotifier::changed, m_model, &DeskRowsModel::redrawAll);
    applyColors();
    recomputeLines();
}

// Style sheets hold fixed colour values and do not follow the palette, so they are written again
// for the current brightness. The model is told the brightness before its redraw, so that the
// cells are drawn with the new one.
void DeskOrderView::applyColors()
{
    const Brightness brightness = brightnessOf(palette());
    const QString noteColor = statusColors(PillKind::warn, brightness).text.name();
    for (QLabel *note : m_notes)
        note->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(noteColor));
    m_banner->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 10px;")
                                .arg(statusColors(PillKind::red, brightness).tint.name()));
    m_model->setBrightness(brightness);
    m_model->redrawAll();
}

void DeskOrderView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme switch while the order is open recolours it in place.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

// Takes over controls made elsewhere; adding them to the layouts also makes them children of this
// card. The members stay useful to tabChain(), which gives their place in the keyboard order.
void DeskOrderView::adopt(QWidget *delivery, QWidget *history, QPushButton *pylon, QPushButton *exportButton,
                          QPushButton *deleteScan)
{
    auto *orderLine = static_cast<FlowLayout *>(m_orderLine->layout());
    // Positions 0 and 1 hold the order number's label and field, so these two go between the field
    // and the pane chip, which ends up at 4.
    orderLine->insertWidget(2, delivery);
    orderLine->insertWidget(3, history);
    m_passOn->layout()->addWidget(pylon);
    m_passOn->layout()->addWidget(exportButton);
    exportButton->setProperty("filled", true);
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes. Unpolishing and polishing makes the button take its filled look.
    exportButton->style()->unpolish(exportButton);
    exportButton->style()->polish(exportButton);
    exportButton->setMinimumHeight(46);
    m_headerButtons->layout()->addWidget(deleteScan);
    m_delivery = delivery;
    m_history = history;
    m_pylon = pylon;
    m_export = exportButton;
    m_deleteScan = deleteScan;
}

// Lists the controls in the order Tab should visit them: the table, its commands, the closing
// actions, then the fields above the table and the mail lines. Controls that adopt() has not
// supplied are left out.
QList<QWidget *> DeskOrderView::tabChain() const
{
    QList<QWidget *> chain{m_table};
    for (QPushButton *command : m_commands)
        chain << command;
    for (QWidget *control : std::initializer_list<QWidget *>{m_export, m_pylon, m_deleteScan, m_customer, m_orderNo,
                                                             m_delivery, m_history, m_paneChip, m_pane->lines()})
        if (control)
            chain << control;
    return chain;
}

// Opens the menu of the selected row at the given point, or at the row itself when there is none.
// Entries that need a row are shown disabled without one, so the menu keeps its shape; the
// alternative's entry appears only when there is an alternative.
void DeskOrderView::rowMenu(std::optional<QPoint> globalPosition)
{
    delete m_rowMenu;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_rowMenu = menu;
    // Null both when nothing is selected and during a re-analysis. That one pointer switches off
    // every entry that works on a row.
    const engine::Row *row = m_reanalysing ? nullptr : rowOf(m_order->rows, m_selected);
    // Each entry runs once the menu has gone, so that what it opens has the keyboard.
    const auto add = [this, menu](const QString &greekLabel, const QString &key, bool enabled,
                                  std::function<void()> run) {
        const QString label = app::i18n::tr(greekLabel);
        QAction *action = menu->addAction(key.isEmpty() ? label : label + u'\t' + key);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, std::move(run), Qt::QueuedConnection);
    };
    add(QStringLiteral("Αλλαγή είδους"), QStringLiteral("Enter"), row, [this] { changeItem(); });
    add(QStringLiteral("Ποσότητα"), {}, row, [this] { changeQuantity(); });
    add(QStringLiteral("ΤΕΜ / ΚΙΒ"), {}, row, [this] { toggleUnit(); });
    add(QStringLiteral("Τεμάχια ανά κιβώτιο"), {}, row && takesPerBox(*row, m_state.catalog().get()),
        [this] { setPerBox(); });
    add(QStringLiteral("Σωστό"), {}, row, [this] { confirm(); });
    if (const engine::Item *alternative = row ? m_page.alternativeOf(*row) : nullptr) {
        // The id is copied because the entry runs later, through the queue, when the pointer to
        // the row may no longer hold.
        const quint64 id = row->id;
        connect(
            menu->addAction(alternativeTooltip(*alternative)), &QAction::triggered, this,
            [this, id] { m_page.useAlternative(id); }, Qt::QueuedConnection);
    }
    menu->addSeparator();
    add(QStringLiteral("Προσθήκη είδους"), {}, !m_reanalysing, [this] { addRow(); });
    add(QStringLiteral("Διαγραφή γραμμής (Delete)"), {}, row, [this] { removeRow(); });
    menu->addSeparator();
    add(QStringLiteral("Κείμενο email"), {}, true, [this] { showText(); });
    // From the keyboard the menu opens under the selected row, else under the table's header.
    const std::optional<qsizetype> at = positionOf(m_order->rows, m_selected);
    // The rectangle is invalid when no row is selected or the row has none on show. The menu then
    // opens at the viewport's top left corner.
    const QRect shown = at ? m_table->visualRect(m_model->index(int(*at), 0)) : QRect();
    const QPoint under = m_table->viewport()->mapToGlobal(shown.isValid() ? shown.bottomLeft() : QPoint(0, 0));
    menu->popup(globalPosition.value_or(under));
}

// Gives the selection only while its row still exists, so a caller never gets the id of a deleted
// row, even before refresh() has cleared it.
std::optional<quint64> DeskOrderView::selected() const
{
    return positionOf(m_order->rows, m_selected) ? m_selected : std::nullopt;
}

// Brings the whole view in line with the order and the settings. The model goes first, because the
// badges and the selection in recomputeLines() ask it for indexes, and a selection whose row has
// gone is dropped before anything shows it.
void DeskOrderView::refresh()
{
    // The table has the mail text while the pane is off, wherever it was turned off.
    const bool pane = m_state.settings().emailPane;
    // The left side is true when the mail column is missing, which is right exactly when the pane
    // is on. With the pane on and the column still there it compares false with true, and the
    // columns are set anew.
    if ((columnOf(m_model->columns(), DeskColumnKind::mailText) < 0) != pane)
        m_model->setColumns(deskColumns(pane));
    m_model->follow();
    if (!positionOf(m_order->rows, m_selected))
        m_selected.reset();
    recomputeLines();
    retranslate();
}

// Works out which mail lines gave rows and which look missed, then updates what depends on it. The
// lines are computed again only when their basis has changed: the mail's lines, the rows or the
// lines marked as no items.
void DeskOrderView::recomputeLines()
{
    PaneLinesBasis basis = paneLinesBasis(m_order->read.lines, m_order->rows, m_state.notItems());
    if (basis != m_linesBasis) {
        m_lines = paneLines(
            m_order->read.lines, m_order->rows, [this](const QString &line) { return m_state.looksMissing(line); },
            m_order->read.history);
        m_linesBasis = std::move(basis);
    }
    const QStringList missed = missedOf(m_lines);
    m_banner->setText(QStringLiteral("⚠  ") + missedBanner(missed));
    m_banner->setVisible(!missed.isEmpty());
    m_table->setVisible(!m_order->rows.isEmpty());
    m_empty->setVisible(m_order->rows.isEmpty());
    // The order of these steps counts. The badges set the widths that fitColumns() measures, and
    // fitWidth() then uses the column needs measured there.
    syncInactiveBadges();
    fitColumns();
    fitWidth();
    showSelection();
}

// Shows m_selected in both the pane and the table without moving the focus, so it can run on each
// refresh while the clerk types elsewhere. Clicks and keys go through pick(), which takes the
// focus as well.
void DeskOrderView::showSelection()
{
    m_pane->show(m_lines, m_selected);
    const std::optional<qsizetype> at = positionOf(m_order->rows, m_selected);
    const QModelIndex current = at ? m_model->index(int(*at), 0) : QModelIndex();
    if (current.isValid()) {
        m_table->selectionModel()->setCurrentIndex(current,
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        m_table->clearSelection();
    }
}

// Puts a widget with a badge over the name cell of each row whose item is inactive, and removes it
// where it no longer applies. Widgets that still show the right thing are kept. Without a catalog
// no item is found, so no row has a badge.
void DeskOrderView::syncInactiveBadges()
{
    const auto catalog = m_state.catalog();
    const qsizetype nameColumn = columnOf(m_model->columns(), DeskColumnKind::name);
    m_badgeWidths.clear();
    for (qsizetype i = 0; i < m_order->rows.size(); ++i) {
        const engine::Row &row = m_order->rows[i];
        const engine::Item *item = catalog ? catalog->byCode(row.code) : nullptr;
        const QModelIndex index = m_model->index(int(i), int(nameColumn));
        // The badge names the row's item and its alternative in the shown language.
        const QString shows =
            item && !item->active() ? row.code + u'\n' + i18n::tr(QStringLiteral("ανενεργό")) : QString();
        QWidget *cell = m_table->indexWidget(index);
        // The property records the code and the translated word the cell was built with. A
        // different item, an item that became active or another language makes the two differ, and
        // the old widget is dropped.
        if (cell && cell->property("shows").toString() != shows) {
            m_table->setIndexWidget(index, nullptr);
            cell = nullptr;
        }
        if (!shows.isEmpty() && !cell) {
            cell = inactiveCell(row);
            cell->setProperty("shows", shows);
            m_table->setIndexWidget(index, cell);
        }
        // The badge's width is kept by row id, because measureColumns() has to leave room for it
        // beside the name.
        if (cell)
            m_badgeWidths.insert(row.id, cell->findChild<QWidget *>(QStringLiteral("inactiveBadge"))->sizeHint().width()
                                             + cellPadding);
    }
}

// Builds the widget that covers the name cell of an inactive item. It has to repeat the name, and
// the badge from the page takes the space that remains.
QWidget *DeskOrderView::inactiveCell(const engine::Row &row)
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("inactiveCell"));
    QLabel *name = plain(cell, QStringLiteral("inactiveName"));
    name->setText(row.name);
    // Clicks on the cell reach the table, which selects the row; only the
    // alternative's link is the cell's own.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(cellPadding, 0, cellPadding, 0);
    layout->setSpacing(cellPadding);
    layout->addWidget(name);
    layout->addWidget(m_page.inactiveBadge(row, cell), 1);
    // The keyboard reaches the alternative through the row's menu: the table keeps Tab.
    if (auto *link = cell->findChild<QPushButton *>(QStringLiteral("alternativeLink")))
        link->setFocusPolicy(Qt::NoFocus);
    return cell;
}

// Writes every text of the view from the order and the current language, and sets what is visible
// and enabled along with it. It can run at any time, so it must not overwrite what the clerk is
// typing in the customer or order number field.
void DeskOrderView::retranslate()
{
    const app::Order &order = *m_order;
    m_title->setText(deskTitle(order));
    m_subtitle->setText(deskSubtitle(order, timeAgo(order.header.date, m_state.clock())));
    // Rows that need no check count as sure: 12 rows with 3 to check give 9. A pill whose count is
    // zero is hidden.
    const int sure = int(order.rows.size()) - order.toCheck();
    m_sure->setPill(i18n::trf(QStringLiteral("{0} σίγουρα"), sure), PillKind::ok);
    m_sure->setVisible(sure > 0);
    m_toCheck->setPill(rowsToCheckText(order.toCheck()), PillKind::warn);
    m_toCheck->setVisible(order.toCheck() > 0);

    m_customerLabel->setText(i18n::tr(QStringLiteral("Πελάτης")));
    const auto customers = m_state.customers();
    // Without a customer list there is nothing to search, so the plain box replaces the field and
    // shows the name as text.
    const bool editable = customers && !customers->list().isEmpty();
    m_customer->setVisible(editable);
    m_customerBox->setVisible(!editable);
    m_customer->setPlaceholderText(i18n::tr(QStringLiteral("Γράψτε για αναζήτηση")));
    // The order's customer is filled in only when the field is empty and does not have the focus.
    // A text that is being typed stays, and so does a field just cleared for a new search.
    if (m_customer->text().isEmpty() && order.customer && !m_customer->hasFocus())
        m_customer->setText(order.customer->name);
    m_customer->setEnabled(!m_reanalysing);
    // Without a customer's name the box falls back to the title of a temporary order that has only
    // the header and the read mail, so the title can come from nothing but those.
    m_customerBox->setText(order.customer && !order.customer->name.isEmpty()
                               ? order.customer->name
                               : deskTitle(app::Order{.header = order.header, .read = order.read}));
    m_customerIcon->setText(order.customerSure ? QStringLiteral("✔") : QStringLiteral("?"));
    m_customerIcon->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 800;")
            .arg(statusColors(order.customerSure ? PillKind::ok : PillKind::warn, *this).text.name()));
    setPlainToolTip(m_customerIcon, customerTooltip(order, m_customerHint));

    m_orderNoLabel->setText(i18n::tr(QStringLiteral("Αρ. παραγγελίας")));
    // Whether the field takes the order's number depends on both texts and on whether the clerk
    // has clicked or entered the field, which eventFilter() records.
    if (orderNumberFollows(m_orderNo->text(), order.orderNo, m_orderNoTouched))
        m_orderNo->setText(order.orderNo);
    m_paneChip->setText(i18n::tr(QStringLiteral("Το email δίπλα")));
    // setChecked() does not emit clicked, so showing the setting here does not save it again.
    m_paneChip->setChecked(m_state.settings().emailPane);
    setPlainToolTip(m_paneChip, i18n::tr(QStringLiteral("Δείχνει ή κρύβει το email δεξιά από τον πίνακα.")));
    m_empty->setText(i18n::tr(QStringLiteral("Δεν βρέθηκαν είδη στο email.")));
    for (qsizetype i = 0; i < m_notes.size(); ++i)
        m_notes[i]->setText(QStringLiteral("ⓘ ") + i18n::tr(order.read.notes[i]));

    const std::pair<int, QString> tips[] = {
        {1, QStringLiteral("Αλλάζει την ποσότητα της επιλεγμένης γραμμής.")},
        {2, QStringLiteral("Αλλάζει τη μονάδα της γραμμής: τεμάχια ή κιβώτια.")},
        {3, QStringLiteral("Επιβεβαιώνει τη γραμμή (γίνεται πράσινη). Η εφαρμογή το θυμάται.")},
    };
    for (QPushButton *button : m_commands) {
        const QString label = button->property("greek").toString();
        button->setText(i18n::tr(label));
        tipped(label, button);
    }
    // These explain what the command does and are set after the loop, so that its general tooltips
    // do not replace them.
    for (const auto &[at, tip] : tips)
        setPlainToolTip(m_commands[at], i18n::tr(tip));
    m_pane->retranslate();
    updateCommands();
}

// The button for more commands stays enabled during a re-analysis because its menu can still show
// the mail's text; the entries that change rows are disabled one by one inside it.
void DeskOrderView::updateCommands()
{
    for (QPushButton *button : m_commands)
        button->setEnabled(button == m_more || !m_reanalysing);
}

// Finds how wide each column would like to be and how narrow it may get, for the current rows.
// Both fitColumns() and cardNeeds() work from these lists. The natural widths come first because
// the least widths are computed from them.
void DeskOrderView::measureColumns()
{
    const QList<DeskColumn> &columns = m_model->columns();
    const QFontMetrics body(m_table->font());
    QFont semiBold = m_table->font();
    semiBold.setWeight(QFont::DemiBold);
    const QFontMetrics titles(semiBold);
    // Texts measured once: an edit measures only what it changed.
    const auto measure = [&](const QString &text, bool bold) {
        // Bold and normal text differ in width, so each has its own cache.
        QHash<QString, int> &known = bold ? m_titleWidths : m_textWidths;
        if (known.size() > measuredTextsKept)
            known.clear();
        const auto found = known.constFind(text);
        return found != known.constEnd() ? *found : *known.insert(text, (bold ? titles : body).horizontalAdvance(text));
    };
    const auto badge = [this](DeskColumnKind kind, const engine::Row &row) {
        return kind == DeskColumnKind::name ? m_badgeWidths.value(row.id) : 0;
    };
    m_natural = naturalWidths(columns, m_order->rows, measure, badge);
    m_least = leastWidths(columns, m_order->rows, m_natural, measure, badge);
}

// Measures again and spreads the viewport's width over the columns. When the layout reports that
// they do not fit, the table's own scroll bar is switched on.
void DeskOrderView::fitColumns()
{
    measureColumns();
    const TableLayout layout = tableLayout(m_model->columns(), m_natural, m_least, m_table->viewport()->width());
    m_table->setHorizontalScrollBarPolicy(layout.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < layout.widths.size(); ++i)
        m_table->setColumnWidth(i, layout.widths[i]);
}

// The width the card needs to show its table. Once the card is laid out, the part around the table
// is measured: a card of 900 with a viewport of 850 adds 50. Before that, or with the table
// hidden, the fixed estimate is used.
int DeskOrderView::cardNeeds() const
{
    // What the card adds around its table: its margins and frame, and the
    // table's own scroll bar once its rows are higher than it.
    const int chrome =
        m_card->width() > 0 && m_table->isVisible() ? m_card->width() - m_table->viewport()->width() : cardChrome;
    return chrome + tableNeeds(m_model->columns(), m_natural, m_least);
}

// The width this view would like to have, with the pane counted in when it is on and at the width
// the clerk dragged it to.
int DeskOrderView::wantedWidth() const
{
    return deskWantedWidth(cardNeeds(), m_state.settings().emailPane, m_paneWidth);
}

// Decides whether the pane is shown beside the card and how wide it is, and sets the width below
// which the whole row scrolls. The setting alone does not show the pane: the computed widths have
// the last word.
void DeskOrderView::fitWidth()
{
    // A resize can come before the first measurement, and without measured columns the card's
    // needs could not be told.
    if (m_least.isEmpty())
        measureColumns();
    const DeskWidths widths = deskWidths(width(), cardNeeds(), m_state.settings().emailPane, m_paneWidth);
    m_pane->setVisible(widths.paneShown);
    m_splitter->setVisible(widths.paneShown);
    if (widths.paneShown)
        m_pane->setFixedWidth(widths.paneWidth);
    m_row->setMinimumWidth(widths.minimum);
    const bool scrolls = width() < m_row->minimumWidth();
    m_scroll->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void DeskOrderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pane is settled first, since it decides how much room is left for the card and its
    // table.
    fitWidth();
    fitColumns();
}

// Watches the order number field, the open menu and the table. For the table it is also the
// keyboard handler: keys that are commands are carried out here, and the rest go to the enclosing
// screen.
bool DeskOrderView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_orderNo && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn))
        m_orderNoTouched = true;
    if (watched == m_moreMenu && event->type() == QEvent::MouseButtonPress) {
        // A press on "Περισσότερα" while its menu is open only closes the menu:
        // handed on to the button, it would open it again.
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // By default Qt replays the press that closed a popup to the widget under the pointer. The
        // attribute stops that for this one press; presses elsewhere are still replayed.
        if (m_more->rect().contains(m_more->mapFromGlobal(at)))
            m_moreMenu->setAttribute(Qt::WA_NoMouseReplay);
    }
    // A filter sees the event before the table does, so the viewport still has its old width here.
    // The queued call fits the columns after the table has handled the resize.
    if (watched == m_table && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &DeskOrderView::fitColumns, Qt::QueuedConnection);
    if (watched != m_table || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Returning false leaves Tab to the table, which passes the focus on because its own Tab
    // navigation is off.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
        rowMenu();
        return true;
    }
    // No selection is passed on as position -1, together with the number of rows, so
    // tableKeyAction() can tell it from the first row.
    const std::optional<qsizetype> at = positionOf(m_order->rows, m_selected);
    const TableKeyAction action =
        m_reanalysing ? TableKeyAction{} : tableKeyAction(tableKeyOf(*key), at.value_or(-1), m_order->rows.size());
    switch (action.kind) {
    case TableKeyAction::Kind::deleteRow:
        removeRow();
        return true;
    case TableKeyAction::Kind::select:
        // The action gives a position in the order's list, which is turned into an id at once,
        // since the selection is kept by id.
        pick(m_order->rows[action.position].id);
        m_table->scrollTo(m_model->index(int(action.position), 0));
        return true;
    case TableKeyAction::Kind::changeItem:
        changeItem();
        return true;
    case TableKeyAction::Kind::ignored:
        break;
    }
    // Not the table's: the enclosing screen gets it.
    key->ignore();
    // The key is sent on by hand because the filter returns true. Returning false would let the
    // table handle it first, with its own cell navigation and keyboard search.
    if (QWidget *outer = parentWidget())
        QCoreApplication::sendEvent(outer, key);
    return true;
}

// Selects a row as the clerk's own act: it is shown in the table and the pane, and the table gets
// the keyboard so that the arrow keys go on from there. No id clears the selection.
void DeskOrderView::pick(std::optional<quint64> id)
{
    m_selected = id;
    showSelection();
    takeTableFocus();
}

void DeskOrderView::takeTableFocus()
{
    m_table->setFocus(Qt::OtherFocusReason);
}

void DeskOrderView::rowsEdited()
{
    // The page rebuilds this view with it.
    m_hooks.changed();
}

// The common start of the commands on a row. It moves the focus to the table, so the keyboard
// works there again after a click on a button, and gives null during a re-analysis or, with a hint
// in the status, when no row is selected. The pointer leads into the order's list and must not be
// kept across a wait or a change of the list.
engine::Row *DeskOrderView::commandRow()
{
    takeTableFocus();
    if (m_reanalysing)
        return nullptr;
    engine::Row *row = rowOf(m_order->rows, m_selected);
    if (!row)
        m_hooks.status(i18n::tr(QStringLiteral("Διαλέξτε πρώτα μια γραμμή του πίνακα.")));
    return row;
}

// The column decides the command: pieces and boxes ask for a quantity in that unit, the box size
// asks for pieces per box, and other columns change the item. The row is picked first because
// those commands work on the selection.
void DeskOrderView::doubleClicked(int row, int column)
{
    if (row >= m_order->rows.size() || column >= m_model->columns().size())
        return;
    pick(m_order->rows[row].id);
    switch (m_model->columns()[column].kind) {
    case DeskColumnKind::pieces:
        changeQuantity(engine::unitPieces);
        return;
    case DeskColumnKind::boxes:
        changeQuantity(engine::unitBoxes);
        return;
    case DeskColumnKind::perBox:
        setPerBox();
        return;
    default:
        changeItem();
        return;
    }
}

// A mail line that gave rows selects the first of them. A line marked as missed asks what to do
// with it, unless a re-analysis is running, and other lines do nothing.
void DeskOrderView::lineClicked(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    const PaneLine &line = m_lines[index];
    if (!line.rowIds.isEmpty())
        pick(line.rowIds.first());
    else if (line.status == LineStatus::miss && !m_reanalysing) {
        takeTableFocus();
        platform::runInBackground(runMissTap(line.text));
    }
}

void DeskOrderView::changeItem()
{
    // The id is handed over instead of the pointer, since the coroutine waits for a dialog and the
    // rows may change meanwhile.
    if (engine::Row *row = commandRow())
        platform::runInBackground(runChangeItem(row->id));
}

void DeskOrderView::changeQuantity(std::optional<QString> unit)
{
    if (engine::Row *row = commandRow())
        platform::runInBackground(runChangeQuantity(row->id, std::move(unit)));
}

// Switches the selected row between pieces and boxes. The totals depend on the unit, so they are
// filled in again before the change is reported.
void DeskOrderView::toggleUnit()
{
    engine::Row *row = commandRow();
    if (!row)
        return;
    row->unit = toggledUnit(row->unit);
    m_state.fillTotals(*row);
    rowsEdited();
}

// Marks the row as right, moves the selection to where confirmRow() says and reports the change.
// What there is to learn from it is stored afterwards, so the screen does not wait for that.
void DeskOrderView::confirm()
{
    engine::Row *row = commandRow();
    if (!row)
        return;
    // The id is copied first, and the row pointer is not used once confirmRow() has worked on the
    // list.
    const quint64 id = row->id;
    const RowCommandResult result = confirmRow(m_order->rows, id);
    m_selected = result.selected;
    rowsEdited();
    if (result.learn)
        platform::runInBackground(learn(*result.learn));
}

// Deletes the selected row at once, without a question. The selection takes the row that
// deleteRow() names, so that repeated presses of Delete can go on from there.
void DeskOrderView::removeRow()
{
    engine::Row *row = commandRow();
    if (!row)
        return;
    m_selected = deleteRow(m_order->rows, row->id).selected;
    rowsEdited();
}

void DeskOrderView::addRow()
{
    takeTableFocus();
    if (!m_reanalysing)
        platform::runInBackground(runAddRow());
}

void DeskOrderView::setPerBox()
{
    engine::Row *row = commandRow();
    // The menu disables its entry for rows that take no box size, but a double click on the column
    // comes here directly, so the test is made again.
    if (row && takesPerBox(*row, m_state.catalog().get()))
        platform::runInBackground(runSetPerBox(row->id));
}

// Shows the lines as they were read, in a fixed-width font so that columns in the text line up.
// Nothing waits for the dialog's answer, because closing it changes nothing.
void DeskOrderView::showText()
{
    takeTableFocus();
    auto *dialog = new WindowDialog(this);
    dialog->setObjectName(QStringLiteral("readTextDialog"));
    dialog->setTitle(i18n::tr(QStringLiteral("Κείμενο που διαβάστηκε")));
    auto *text = new QPlainTextEdit(m_order->read.lines.join(u'\n'), dialog->card());
    text->setReadOnly(true);
    QFont mono(QStringLiteral("Consolas"), 13);
    // Where the named font is not installed, the hint makes Qt look for another fixed-width one.
    mono.setStyleHint(QFont::Monospace);
    text->setFont(mono);
    text->setMinimumHeight(600 - 160);
    dialog->setContent(text);
    dialog->setCardWidth(900);
    setPlainToolTip(dialog->addButton(QStringLiteral("Κλείσιμο"), dialogNo), i18n::tr(QStringLiteral("Κλείσιμο")));
    dialog->open();
}

void DeskOrderView::chooseCustomer(const engine::Customer &customer)
{
    if (!m_reanalysing)
        platform::runInBackground(runChooseCustomer(customer));
}

// Makes the handler that shows a failed operation in the status line. It holds a pointer to this
// view and must not be called after the view is gone.
std::function<void(const base::UserError &)> DeskOrderView::statusFailure()
{
    return [this](const base::UserError &error) { m_hooks.status(QStringLiteral("✖ ") + app::shownMessage(error)); };
}

// The row is taken by value and the order through its shared pointer, so both stay valid while the
// operation runs, whatever happens to the list of rows.
QCoro::Task<> DeskOrderView::learn(engine::Row row)
{
    app::AppState *state = &m_state;
    const std::shared_ptr<app::Order> order = m_order;
    auto learning = runOnScreen(
        this, [state, order, row] { return state->learn(*order, row); }, statusFailure());
    co_await std::move(learning);
}

// Gives none both when there is no catalog to pick from and when the picker is closed, so callers
// treat the two alike.
QCoro::Task<std::optional<engine::Item>> DeskOrderView::itemDialog(QString query)
{
    if (!m_state.catalog())
        co_return std::nullopt;
    QCoro::Task<std::optional<engine::Item>> picking = DeskItemPicker::open(this, m_state.catalog(), query);
    co_return co_await std::move(picking);
}

// Asks for one value and gives the text as typed, or none when the clerk cancels. The parameters
// are values because the coroutine outlives the caller's expressions while the dialog is open.
QCoro::Task<std::optional<QString>> DeskOrderView::ask(QString title, QString label, QString initial)
{
    auto *dialog = new WindowDialog(this);
    dialog->setObjectName(QStringLiteral("askDialog"));
    dialog->setTitle(title);
    auto *content = new QWidget(dialog->card());
    auto *caption = new QLabel(label, content);
    caption->setTextFormat(Qt::PlainText);
    // An item's name may be longer than the field.
    caption->setWordWrap(true);
    auto *field = new QLineEdit(initial, content);
    field->setObjectName(QStringLiteral("askField"));
    // This is a hint for input methods and does not restrict what can be typed, so the callers
    // check the text themselves.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->selectAll();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(field);
    dialog->setContent(content);
    dialog->setContentWidth(askFieldWidth);
    dialog->setInitialFocus(field);
    dialog->addButton(QStringLiteral("Άκυρο"), dialogNo);
    dialog->addButton(QStringLiteral("OK"), dialogYes, true);
    auto text = std::make_shared<QString>();
    QObject::connect(field, &QLineEdit::returnPressed, dialog, [dialog] { dialog->answer(dialogYes); });
    // The text is copied out at the moment of the answer, into a string that the coroutine shares.
    // The coroutine then does not need the field, which belongs to the dialog, after the wait.
    QObject::connect(dialog, &WindowDialog::answered, dialog, [field, text] { *text = field->text(); });
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await reply;
    if (answer != dialogYes)
        co_return std::nullopt;
    co_return *text;
}

// Lets the clerk pick another item for a row, fills in its totals, reports the change and then has
// the choice learnt. Waits go through the guard because the code after them uses this view again.
QCoro::Task<> DeskOrderView::runChangeItem(quint64 id)
{
    const platform::Guard guard(this);
    // The row is there at this point: a QCoro task runs at once up to its first wait, and
    // commandRow() has just found the same id.
    const engine::Row *row = rowOf(m_order->rows, id);
    // The picker starts with what the mail said, which is closest to what the customer wrote. A
    // row without such text is searched by its item's name.
    const QString query = row->src.trimmed().isEmpty() ? row->name : row->src;
    QCoro::Task<std::optional<engine::Item>> picking = itemDialog(query);
    const std::optional<engine::Item> item = co_await guard(std::move(picking));
    // The row may have gone with a re-analysis meanwhile: then nothing lands.
    engine::Row *still = item ? rowOf(m_order->rows, id) : nullptr;
    if (!still)
        co_return;
    chooseItem(*still, *item);
    m_state.fillTotals(*still);
    // A copy is taken before the change is reported, because the pointer may not hold once the
    // page has reacted to it.
    const engine::Row learnt = *still;
    rowsEdited();
    QCoro::Task<> learning = learn(learnt);
    co_await guard(std::move(learning));
}

// Asks for a quantity, in the given unit when a double click on a column chose one. A cancelled
// dialog, a row that has gone or a text that quantityAnswer() rejects all leave the order as it
// was.
QCoro::Task<> DeskOrderView::runChangeQuantity(quint64 id, std::optional<QString> unit)
{
    const platform::Guard guard(this);
    const QuantityQuestion question = quantityQuestion(*rowOf(m_order->rows, id), unit);
    QCoro::Task<std::optional<QString>> asking = ask(question.title, question.label, question.initial);
    const std::optional<QString> answer = co_await guard(std::move(asking));
    engine::Row *row = answer ? rowOf(m_order->rows, id) : nullptr;
    const std::optional<QString> quantity = row ? quantityAnswer(*answer) : std::nullopt;
    if (!quantity)
        co_return;
    applyQuantity(*row, question, *quantity);
    m_state.fillTotals(*row);
    rowsEdited();
}

// Asks how many pieces a box holds and stores the answer for the item's code, not for the row.
QCoro::Task<> DeskOrderView::runSetPerBox(quint64 id)
{
    const platform::Guard guard(this);
    const engine::Row *row = rowOf(m_order->rows, id);
    // The code is copied before the wait, so the answer can be stored even if the row has gone by
    // then.
    const QString code = row->code;
    QCoro::Task<std::optional<QString>> asking =
        ask(i18n::tr(QStringLiteral("Τεμάχια ανά κιβώτιο")), i18n::tr(QStringLiteral("Πόσα τεμάχια έχει ένα κιβώτιο;")),
            perBoxInitial(*row));
    const std::optional<QString> answer = co_await guard(std::move(asking));
    const std::optional<int> pieces = answer ? perBoxAnswer(*answer) : std::nullopt;
    if (!pieces)
        co_return;
    app::AppState *state = &m_state;
    auto storing = runOnScreen(
        this, [state, code, pieces] { return state->setPerBox(code, *pieces); }, statusFailure());
    const bool stored = co_await guard(std::move(storing));
    if (!stored)
        co_return;
    // Other rows may hold the same item, so the totals of all of them are filled in again. This
    // happens after the storing has succeeded; a failure is shown in the status and changes no
    // row.
    for (engine::Row &each : m_order->rows)
        m_state.fillTotals(each);
    rowsEdited();
}

// Opens the picker with an empty search and appends the chosen item as the last row, which becomes
// the selection. Unlike runAddFromLine(), it has no mail line to go with the item and learns
// nothing.
QCoro::Task<> DeskOrderView::runAddRow()
{
    const platform::Guard guard(this);
    QCoro::Task<std::optional<engine::Item>> picking = itemDialog(QString());
    const std::optional<engine::Item> item = co_await guard(std::move(picking));
    if (!item)
        co_return;
    engine::Row row = addedRow(*item);
    m_state.adoptRow(row);
    m_order->rows << row;
    m_selected = row.id;
    rowsEdited();
}

// Asks what to do with a mail line that seems to have been missed: pick an item for it, or mark it
// as no item at all. Closing the question does neither.
QCoro::Task<> DeskOrderView::runMissTap(QString line)
{
    const platform::Guard guard(this);
    QCoro::Task<std::optional<MissedLineChoice>> asking = askMissedLine(this, line);
    const std::optional<MissedLineChoice> choice = co_await guard(std::move(asking));
    if (!choice)
        co_return;
    if (*choice == MissedLineChoice::pickItem) {
        QCoro::Task<> adding = runAddFromLine(line);
        co_await guard(std::move(adding));
        co_return;
    }
    QCoro::Task<bool> marking = markNotItem(
        this, m_state, line, [this] { refresh(); }, statusFailure());
    const bool marked = co_await guard(std::move(marking));
    if (!marked)
        co_return;
    // Marked lines are part of the basis of the pane's lines, so the banner and the pane are
    // worked out again before the page is told.
    recomputeLines();
    m_hooks.changed();
}

// Adds a row for a missed mail line, with the line itself as the first search. The pair of line
// and item is then learnt, after the new row is already on screen.
QCoro::Task<> DeskOrderView::runAddFromLine(QString line)
{
    const platform::Guard guard(this);
    if (!m_state.catalog())
        co_return;
    QCoro::Task<std::optional<engine::Item>> picking = itemDialog(line);
    const std::optional<engine::Item> item = co_await guard(std::move(picking));
    if (!item)
        co_return;
    const engine::Row row = addLineRow(m_state, *m_order, line, *item);
    m_selected = row.id;
    rowsEdited();
    QCoro::Task<> learning = learn(row);
    co_await guard(std::move(learning));
}

// Sets the customer as certain and analyses the order again for it. The customer is shown at once
// and editing is locked until the analysis ends. If it fails, the status shows the error, the old
// hint stays and the customer just set remains in the order.
QCoro::Task<> DeskOrderView::runChooseCustomer(engine::Customer customer)
{
    const platform::Guard guard(this);
    m_order->customer = customer;
    m_order->customerSure = true;
    m_customer->setText(customer.name);
    // Set before retranslate(), which disables the customer field and the row commands by this
    // flag.
    m_reanalysing = true;
    retranslate();
    m_hooks.changed();
    app::AppState *state = &m_state;
    const std::shared_ptr<app::Order> order = m_order;
    auto analysing = runOnScreen(
        this, [state, order] { return confirmAndReanalyse(state, order); }, statusFailure());
    // The outer optional is empty when the operation failed. Inside it, true means that the choice
    // was stored for this mail and false that it holds for this order only as set.
    const std::optional<bool> remembered = co_await guard(std::move(analysing));
    if (remembered)
        m_customerHint =
            i18n::tr(*remembered ? QStringLiteral("✔ αποθηκεύτηκε για αυτό το email") : QStringLiteral("✔ ορίστηκε"));
    // Cleared after success and failure alike, and before refresh(), so that the refresh enables
    // the controls again.
    m_reanalysing = false;
    refresh();
    m_hooks.changed();
}

// Works on the state and the order alone, without the view. The caller must have put the customer
// into the order already. The confirmation comes before the new analysis, and its answer is
// returned once both are done.
QCoro::Task<bool> DeskOrderView::confirmAndReanalyse(app::AppState *state, std::shared_ptr<app::Order> order)
{
    QCoro::Task<bool> confirming = state->confirmCustomer(*order);
    const bool remembered = co_await std::move(confirming);
    QCoro::Task<> analysing = state->reanalyze(order);
    co_await std::move(analysing);
    co_return remembered;
}

}  // namespace ui

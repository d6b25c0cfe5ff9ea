/*
 * Shows one customer's past orders: figure tiles, a card of usual items and a card of orders that
 * open to their items. The constructor sets up the bar and a stacked body, then starts a
 * background load; when the records arrive they are reduced once to m_history and rebuild() fills
 * the page. Language, palette and width changes run the same rebuild() on the kept history,
 * without loading again. The content is made anew then, so what must outlast it, such as which
 * orders are open, is kept in the page.
 */
#include "ui/reports/customer_history_page.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "ui/common/clear_layout_p.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/tooltips.h"
#include "ui/reports/customer_history_rules.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

namespace ui {

namespace {

QLabel *boldLabel(QWidget *parent, const QString &objectName, const QString &text)
{
    QLabel *label = plainLabel(parent, objectName);
    label->setText(text);
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    return label;
}

// One order: its day, source and number of items; a press opens it to its items.
class HistoryOrderView final : public QFrame {
public:
    HistoryOrderView(const HistoryOrderRow &row, bool expanded, std::function<void(bool)> onToggle, QWidget *parent)
        : QFrame(parent)
        , m_onToggle(std::move(onToggle))
    {
        setObjectName(QStringLiteral("historyOrder"));
        setCursor(Qt::PointingHandCursor);
        auto *title = plainLabel(this, QStringLiteral("historyOrderTitle"));
        title->setText(row.title);
        auto *subtitle = mutedLabel(this, QStringLiteral("historyOrderSubtitle"), true);
        subtitle->setText(row.subtitle);
        m_chevron = plainLabel(this, QStringLiteral("historyOrderChevron"));
        auto *titles = new QVBoxLayout;
        titles->setSpacing(0);
        titles->addWidget(title);
        titles->addWidget(subtitle);
        auto *head = new QHBoxLayout;
        head->addLayout(titles, 1);
        head->addWidget(boldLabel(this, QStringLiteral("historyOrderItems"), row.items));
        head->addWidget(m_chevron);
        // The items sit in a widget of their own, so hiding it takes the names and quantities away
        // in one step.
        m_items = new QWidget(this);
        auto *items = new QGridLayout(m_items);
        items->setContentsMargins(8, 0, 0, 4);
        items->setVerticalSpacing(2);
        for (int at = 0; at < row.lines.size(); ++at) {
            QLabel *name = plainLabel(m_items, QStringLiteral("historyItemName"));
            name->setText(row.lines[at].name);
            name->setStyleSheet(QStringLiteral("font-size: 12px;"));
            name->setWordWrap(true);
            items->addWidget(name, at, 0);
            items->addWidget(boldLabel(m_items, QStringLiteral("historyItemQuantity"), row.lines[at].quantity), at, 1,
                             Qt::AlignRight | Qt::AlignTop);
        }
        items->setColumnStretch(0, 1);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setSpacing(4);
        layout->addLayout(head);
        layout->addWidget(m_items);
        setExpanded(expanded);
    }

    // Asks isHidden() and not isVisible(), which is false while a parent is not shown even if the
    // items are open.
    bool expanded() const { return !m_items->isHidden(); }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        setExpanded(!expanded());
        // Runs after the change, so the page receives the new state and not the old one.
        m_onToggle(expanded());
    }

private:
    void setExpanded(bool expanded)
    {
        m_items->setHidden(!expanded);
        m_chevron->setText(expanded ? QStringLiteral("▴") : QStringLiteral("▾"));
    }

    std::function<void(bool)> m_onToggle;
    QLabel *m_chevron;
    QWidget *m_items;
};

}  // namespace

CustomerPage::CustomerPage(app::AppState &state, QString name, QString code, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_name(std::move(name))
    , m_code(std::move(code))
{
    setObjectName(QStringLiteral("customerPage"));
    const ReportBar bar = reportBar(this, QStringLiteral("customer"));
    m_body = reportBody(this, bar, QStringLiteral("customerProgress"));
    m_title = bar.title;
    // The width of the text is ignored, so a long name can't force the page wider; the name is
    // shortened to the label's width instead.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_subtitle = bar.subtitle;
    m_back = bar.back;

    // The order of adding fixes the stack's indexes: rebuild() picks 1 for this text and 2 for the
    // scrolling list, and 0 stays up until the records are in.
    m_empty = mutedLabel(this, QStringLiteral("customerEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    QWidget *scroll = scrollingColumn(this, QStringLiteral("customerList"), &m_content);

    m_body->addWidget(m_empty);
    m_body->addWidget(scroll);

    // Texts are translated while rebuild() runs, so a language change has to run it again.
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &CustomerPage::rebuild);
    rebuild();
    // The history is worked out once, in this callback, and only then can rebuild() go past the
    // bar. The clock is asked again at each rebuild, so the age of the last order is as of the
    // latest one.
    platform::runInBackground(loadRecords(this, &m_state, [this](QList<app::OrderStat> records) {
        m_history = app::customerHistory(records, m_name, m_code, m_state.clock());
        rebuild();
    }));
}

// Does nothing when no page stack is found for the context; the page is created only once there is
// a stack to take it.
void CustomerPage::open(QWidget *context, app::AppState &state, const QString &name, const QString &code)
{
    if (PageStack *stack = PageStack::of(context))
        stack->push(new CustomerPage(state, name, code));
}

void CustomerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the limit needs a new layout: going from 690 to 710 rebuilds, from 710 to 900
    // does not. For a history without orders the optional stays empty and so unequal to both
    // values; rebuild() then runs on a resize but ends at the empty text.
    if (m_history && m_laidOutSideBySide != (width() >= CustomerHistoryRules::sideBySideFrom))
        rebuild();
    // The name is cut to a pixel width, so it must be cut afresh from the full m_name at the new
    // one.
    if (m_history)
        m_title->setText(m_title->fontMetrics().elidedText(m_name, Qt::ElideRight, m_title->width()));
}

void CustomerPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void CustomerPage::rebuild()
{
    m_back->setText(QStringLiteral("‹ ") + app::i18n::tr(QStringLiteral("Πίσω")));
    // At least 80 pixels are assumed, so that a label that is still very narrow does not reduce
    // the name to almost nothing.
    m_title->setText(m_title->fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(m_title->width(), 80)));
    setPlainToolTip(m_title, m_name);
    if (!m_history)
        return;
    const app::CustomerHistory &history = *m_history;
    const QString titleLine = CustomerHistoryRules::titleLine(m_code, history);
    m_subtitle->setText(titleLine);
    m_subtitle->setVisible(!titleLine.isEmpty());
    m_empty->setText(
        app::i18n::tr(QStringLiteral("Δεν υπάρχουν ακόμα παραγγελίες αυτού του πελάτη από αυτή τη συσκευή.")));
    if (history.orders.isEmpty()) {
        m_body->setCurrentIndex(1);
        return;
    }
    m_body->setCurrentIndex(2);
    // Without this a second rebuild would put a new set of cards below the old ones.
    clearLayout(m_content);
    QWidget *content = m_content->parentWidget();
    const platform::Clock &clock = m_state.clock();

    auto *figures = new QWidget(content);
    auto *figureGrid = new QGridLayout(figures);
    figureGrid->setContentsMargins(0, 0, 0, 0);
    figureGrid->setSpacing(12);
    const QList<HistoryFigure> shown = CustomerHistoryRules::figures(history, clock);
    for (int at = 0; at < shown.size(); ++at) {
        auto *figure = new FigureTile(figures);
        figure->setObjectName(QStringLiteral("customerFigure"));
        figure->show(shown[at].label, shown[at].value);
        // Fills two columns row by row: index 2, the third figure, goes to row 2 / 2 = 1, column 2
        // % 2 = 0.
        figureGrid->addWidget(figure, at / 2, at % 2);
    }
    m_content->addWidget(figures);

    QLabel *usualTitle = nullptr;
    QVBoxLayout *usualBody = nullptr;
    QFrame *usual = titledCard(content, QStringLiteral("usualCard"), &usualTitle, &usualBody);
    usualTitle->setText(app::i18n::tr(QStringLiteral("Τι παίρνει συνήθως")));
    auto *usualRows = new QGridLayout;
    usualRows->setHorizontalSpacing(14);
    usualRows->setVerticalSpacing(6);
    const QList<UsualRow> rows = CustomerHistoryRules::usualRows(history);
    for (int at = 0; at < rows.size(); ++at) {
        QLabel *name = plainLabel(usual, QStringLiteral("usualName"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setText(rows[at].name);
        fullText(rows[at].name, name);
        QLabel *share = mutedLabel(usual, QStringLiteral("usualShare"));
        share->setText(rows[at].share);
        usualRows->addWidget(name, at, 0);
        usualRows->addWidget(share, at, 1, Qt::AlignRight);
        usualRows->addWidget(boldLabel(usual, QStringLiteral("usualTypical"), rows[at].typical), at, 2, Qt::AlignRight);
    }
    usualRows->setColumnStretch(0, 1);
    usualBody->addLayout(usualRows);
    if (!history.missing.isEmpty()) {
        auto *divider = new QFrame(usual);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        usualBody->addWidget(divider);
        auto *missing = new QHBoxLayout;
        missing->setSpacing(4);
        QLabel *lead = mutedLabel(usual, QStringLiteral("usualMissingLead"));
        lead->setText(app::i18n::tr(QStringLiteral("Δεν πήρε την τελευταία φορά: ")));
        QLabel *names = boldLabel(usual, QStringLiteral("usualMissing"), CustomerHistoryRules::missingNames(history));
        names->setWordWrap(true);
        // Top alignment keeps the lead beside the first line when the names wrap.
        missing->addWidget(lead, 0, Qt::AlignTop);
        missing->addWidget(names, 1);
        usualBody->addLayout(missing);
    }
    usualBody->addStretch(1);

    QLabel *ordersTitle = nullptr;
    QVBoxLayout *ordersBody = nullptr;
    QFrame *orders = titledCard(content, QStringLiteral("ordersCard"), &ordersTitle, &ordersBody);
    ordersTitle->setText(app::i18n::tr(QStringLiteral("Παραγγελίες")));
    const QList<HistoryOrderRow> orderRows = CustomerHistoryRules::orderRows(history, clock);
    // orderRows() keeps the order of history.orders and cuts only its end, so the same index means
    // the same order in both lists.
    for (qsizetype at = 0; at < orderRows.size(); ++at) {
        const QString id = history.orders[at].id;
        // The view reports its toggles into m_expanded, which is read here at the next rebuild, so
        // open orders stay open under a new language or layout. The void casts give both branches
        // one type, as insert and remove return different ones.
        ordersBody->addWidget(new HistoryOrderView(
            orderRows[at], m_expanded.contains(id),
            [this, id](bool expanded) { expanded ? void(m_expanded.insert(id)) : void(m_expanded.remove(id)); },
            orders));
    }
    ordersBody->addStretch(1);

    const bool sideBySide = width() >= CustomerHistoryRules::sideBySideFrom;
    m_laidOutSideBySide = sideBySide;
    auto *cards = new QWidget(content);
    cards->setObjectName(QStringLiteral("customerCards"));
    QBoxLayout *cardsLayout = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(cards))
                                         : static_cast<QBoxLayout *>(new QVBoxLayout(cards));
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    cardsLayout->setSpacing(12);
    usual->setParent(cards);
    orders->setParent(cards);
    // Side by side, top alignment leaves the shorter card at its own height; stacked, no alignment
    // lets both fill the space they get.
    cardsLayout->addWidget(usual, 1, sideBySide ? Qt::AlignTop : Qt::Alignment());
    cardsLayout->addWidget(orders, 1, sideBySide ? Qt::AlignTop : Qt::Alignment());
    m_content->addWidget(cards);

    auto *note = mutedLabel(content, QStringLiteral("customerNote"), true);
    note->setText(
        app::i18n::tr(QStringLiteral("Από τις παραγγελίες που στάλθηκαν από την εφαρμογή σε αυτή τη συσκευή.")));
    note->setWordWrap(true);
    m_content->addWidget(note);
    // Takes up spare height, so a short history stays at the top.
    m_content->addStretch(1);
}

}  // namespace ui

/*
 * Shows one day's picking list and lets the user tick lines, switch the day or the grouping, and
 * export what is shown. The constructor creates the fixed widgets and starts loading; when the
 * records arrive they go into m_records and the list replaces the progress view. A later choice
 * changes a member and calls rebuild(), which derives m_pick from the records, rewrites the texts
 * and replaces the rows. Ticks are kept by row key in m_ticked, outside the rows, so they survive
 * that replacement. Exports and the date dialog run as coroutines beside this path.
 */
#include "ui/reports/picking_page.h"

#include "app/app_state.h"
#include "app/pick_export.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/clear_layout_p.h"
#include "ui/common/meaning_colors.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/snack_host.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_page_rules.h"
#include "ui/reports/picking_rules.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>

namespace ui {

namespace {

// A label that wraps to at most the number of lines and shows its whole text on pointing.
void capLines(QLabel *label, int lines)
{
    label->setWordWrap(true);
    // The cap is counted in line spacings plus two pixels: two lines at a spacing of 17 give 36
    // pixels. Text beyond it is cut off rather than making the row taller.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

}  // namespace

// One line of the list: its tick, code, name, customers and quantity. A press
// ticks or unticks it.
class PickLineRow final : public QFrame {
public:
    // Lays the row out once for the given width class and keeps just the key of the PickRow. No
    // tick is drawn here, so the creator must call setTicked() before the row is shown.
    PickLineRow(const PickRow &row, bool narrow, QWidget *parent) : QFrame(parent), m_key(row.key)
    {
        setObjectName(QStringLiteral("pickRow"));
        setCursor(Qt::PointingHandCursor);
        m_tick = plainLabel(this, QStringLiteral("pickTick"));
        // The fixed width keeps the names aligned and stops them from shifting when the tick
        // changes its glyph.
        m_tick->setFixedWidth(26);
        m_tick->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 8, 4, 8);
        layout->setSpacing(10);
        layout->addWidget(m_tick);
        // Narrow rows have no code column; rowOf() puts the code into the line under the name
        // instead.
        if (!narrow) {
            auto *code = plainLabel(this, QStringLiteral("pickCode"));
            code->setFixedWidth(90);
            // The text is shortened to the same 90 pixels as the column, and fullText gets the
            // whole code.
            code->setText(code->fontMetrics().elidedText(row.code, Qt::ElideRight, 90));
            code->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            fullText(row.code, code);
            layout->addWidget(code);
        }
        m_name = plainLabel(this, QStringLiteral("pickName"));
        m_name->setText(row.name);
        // Narrow rows leave less width for the name, so it may take four lines instead of two.
        capLines(m_name, narrow ? 4 : 2);
        fullText(row.name, m_name);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(m_name);
        if (!row.under.isEmpty()) {
            auto *under = mutedLabel(this, QStringLiteral("pickUnder"), true);
            under->setText(row.under);
            under->setMinimumWidth(40);
            // Ignoring the width hint lets the layout make this label narrower than its text, down
            // to the 40 pixels set above. Otherwise a long list of customers could force the row
            // wider than the window.
            under->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            fullText(row.under, under);
            texts->addWidget(under);
        }
        // The stretch keeps the name at the top when the quantity beside it is taller.
        texts->addStretch(1);
        layout->addLayout(texts, 1);

        auto *quantity = new QWidget(this);
        quantity->setObjectName(QStringLiteral("pickQuantity"));
        // One width for the whole list lines the quantities up under each other. Narrow rows stack
        // boxes over pieces in 72 pixels, wide ones set them side by side in 150.
        quantity->setFixedWidth(narrow ? 72 : 150);
        // The casts give both branches one type; pointers to the two layout classes do not convert
        // to each other.
        QBoxLayout *quantityLayout = narrow ? static_cast<QBoxLayout *>(new QVBoxLayout(quantity))
                                            : static_cast<QBoxLayout *>(new QHBoxLayout(quantity));
        quantityLayout->setContentsMargins(0, 0, 0, 0);
        quantityLayout->setSpacing(narrow ? 0 : 8);
        if (!narrow)
            quantityLayout->addStretch(1);
        if (row.boxes) {
            auto *boxes = plainLabel(quantity, QStringLiteral("pickBoxes"));
            boxes->setText(*row.boxes);
            boxes->setStyleSheet(QStringLiteral("font-weight: 700;"));
            boxes->setAlignment(Qt::AlignRight | Qt::AlignTop);
            quantityLayout->addWidget(boxes);
        }
        auto *pieces = mutedLabel(quantity, QStringLiteral("pickPieces"));
        pieces->setText(row.pieces);
        pieces->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // One figure of the row is bold: the boxes when there are some, otherwise the pieces.
        if (!row.boxes)
            pieces->setStyleSheet(QStringLiteral("font-weight: 700;"));
        quantityLayout->addWidget(pieces);
        // Stacked figures need the stretch below them to stay at the top; side by side, the
        // stretch before them pushes them to the right.
        if (narrow)
            quantityLayout->addStretch(1);
        layout->addWidget(quantity, 0, Qt::AlignTop);
    }

    const QString &key() const { return m_key; }
    bool ticked() const { return m_ticked; }
    // Draws the state and remembers it for this widget alone. The page's m_ticked set is what
    // lasts, so a caller that changes a tick must change the set too.
    void setTicked(bool ticked)
    {
        m_ticked = ticked;
        m_tick->setText(ticked ? QStringLiteral("☑") : QStringLiteral("☐"));
        // The colour is read at this moment and stays in the style sheet; a palette change reaches
        // it through new rows made by rebuild().
        m_tick->setStyleSheet(
            ticked ? QStringLiteral("font-size: 19px; color: %1;").arg(statusColors(PillKind::ok, *this).text.name())
                   : QStringLiteral("font-size: 19px;"));
        // Starting from the label's own font keeps its family and size, and the strike-out is set
        // both ways so that unticking removes it.
        QFont font = m_name->font();
        font.setWeight(QFont::DemiBold);
        font.setStrikeOut(ticked);
        m_name->setFont(font);
    }

    // Set by the page after construction. It may be empty, and then a press does nothing; calling
    // an empty function would throw.
    std::function<void(PickLineRow *)> onPress;

protected:
    // Reacts to the press itself, not the release. The base handler is not called, so the event
    // stays accepted and does not travel on to the parent widgets.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onPress)
            onPress(this);
    }

private:
    QString m_key;
    bool m_ticked = false;
    QLabel *m_tick;
    QLabel *m_name;
};

// Widgets are created once, and nearly all their texts are left to refreshTexts() so that a
// language change can rewrite them. The day starts as today by the state's clock, counted by
// sending.
PickingPage::PickingPage(app::AppState &state, app::DispatchServices services, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_services(services)
    , m_day(state.clock().today())
{
    setObjectName(QStringLiteral("pickingPage"));
    const ReportBar bar = reportBar(this, QStringLiteral("picking"));
    m_body = reportBody(this, bar, QStringLiteral("pickingProgress"));
    m_title = bar.title;
    m_back = bar.back;
    // The outer lambda borrows bar, which is fine because it runs only inside this constructor.
    // The click handler outlives it and therefore captures just the page and a pointer to a string
    // literal.
    const auto action = [this, &bar](const char *name, bool filled, const char *how) {
        auto *button = new QPushButton(bar.bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty(filled ? "filled" : "flat", true);
        // As high as the flat buttons beside it.
        if (filled)
            button->setStyleSheet(QStringLiteral("padding: 6px 14px;"));
        connect(button, &QPushButton::clicked, this, [this, how] { exportAs(QString::fromLatin1(how)); });
        bar.actions->addWidget(button);
        return button;
    };
    m_excel = action("pickingExcel", false, "excel");
    m_print = action("pickingPrint", true, "print");
    m_share = action("pickingShare", false, "share");

    QVBoxLayout *column = nullptr;
    QWidget *scroll = scrollingColumn(this, QStringLiteral("pickingList"), &column);
    // The widget inside the scroll area, used as parent for everything that scrolls.
    QWidget *content = column->parentWidget();
    m_controls = new QWidget(content);
    const TwoWaySwitch dayKind = twoWaySwitch(m_controls, QStringLiteral("pickingDayKind"));
    m_sentDay = dayKind.first;
    m_deliveryDay = dayKind.second;
    m_today = choiceChip(m_controls, QStringLiteral("pickingToday"));
    m_otherDay = choiceChip(m_controls, QStringLiteral("pickingOtherDay"));
    m_thirdDay = choiceChip(m_controls, QStringLiteral("pickingThirdDay"));
    const TwoWaySwitch view = twoWaySwitch(m_controls, QStringLiteral("pickingView"));
    m_byProductChip = view.first;
    m_byCustomerChip = view.second;
    // In one line on wide windows; on narrow ones the kind of day, the days and
    // the view each on a line of their own.
    auto *days = new QHBoxLayout;
    days->setSpacing(8);
    days->setAlignment(Qt::AlignLeft);
    for (QWidget *widget : {m_today, m_otherDay, m_thirdDay})
        days->addWidget(widget);
    // The direction is not final: refreshTexts() turns it to top-to-bottom when the page is
    // narrow.
    auto *controls = new QBoxLayout(QBoxLayout::LeftToRight, m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    controls->addWidget(dayKind.widget, 0, Qt::AlignLeft);
    controls->addLayout(days);
    controls->addStretch(1);
    controls->addWidget(view.widget, 0, Qt::AlignLeft);
    column->addWidget(m_controls);

    connect(m_sentDay, &QPushButton::clicked, this, [this] { setByDelivery(false); });
    connect(m_deliveryDay, &QPushButton::clicked, this, [this] { setByDelivery(true); });
    // Today is asked for at the press, so a page left open past midnight goes to the new day.
    connect(m_today, &QPushButton::clicked, this, [this] { setDay(m_state.clock().today()); });
    // The day comes from the same dayChoice() that supplies the chip's label, so the press leads
    // to the day the chip names.
    connect(m_otherDay, &QPushButton::clicked, this,
            [this] { setDay(PickingRules::dayChoice(m_day, m_state.clock().today(), m_byDelivery).otherDay); });
    // The date dialog may be cancelled, so the press alone must not move the selection; setDay()
    // does that once a date is confirmed.
    connect(m_thirdDay, &QPushButton::clicked, this, [this] {
        rebuild();  // the chip's own check follows the day, not the press
        pickDay();
    });
    connect(m_byProductChip, &QPushButton::clicked, this, [this] { setByCustomer(false); });
    connect(m_byCustomerChip, &QPushButton::clicked, this, [this] { setByCustomer(true); });

    m_summary = plainLabel(content, QStringLiteral("pickingSummary"));
    m_summary->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    m_empty = mutedLabel(content, QStringLiteral("pickingEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    // The cards go into this layout of their own, so fillLines() can empty it without touching the
    // summary above or the note below.
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(12);
    column->addLayout(m_lines);
    m_note = mutedLabel(content, QStringLiteral("pickingNote"), true);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    column->addStretch(1);

    // The load callback selects index 1, which relies on reportBody having put one page into the
    // stack before this one.
    m_body->addWidget(scroll);

    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &PickingPage::rebuild);
    // With no records yet this fills in the texts and leaves the list alone, so the bar is
    // readable during loading.
    rebuild();
    // Until this callback runs, m_records has no value and loaded() is false. The records are
    // stored before rebuild(), which reads them.
    platform::runInBackground(loadRecords(this, &m_state, [this](QList<app::OrderStat> records) {
        m_records = std::move(records);
        m_body->setCurrentIndex(1);
        rebuild();
    }));
}

// Does nothing when the context is in no page stack. The page is made without a parent and handed
// to the stack.
void PickingPage::open(QWidget *context, app::AppState &state, app::DispatchServices services)
{
    if (PageStack *stack = PageStack::of(context))
        stack->push(new PickingPage(state, services));
}

void PickingPage::setDay(const QDate &day)
{
    m_day = day;
    rebuild();
}

// The day is reset along with the kind, because yesterday suits sent orders and tomorrow suits
// deliveries. With today at 06/05/2025, switching to delivery shows 07/05/2025 whatever was chosen
// before.
void PickingPage::setByDelivery(bool byDelivery)
{
    m_byDelivery = byDelivery;
    m_day = PickingRules::dayAfterSwitch(m_state.clock().today(), byDelivery);
    rebuild();
}

// Ticks of the two views are separate, since their keys differ: product A1 has the key "A1|" by
// product and "A1|North" for a customer named North.
void PickingPage::setByCustomer(bool byCustomer)
{
    m_byCustomer = byCustomer;
    rebuild();
}

void PickingPage::pickDay()
{
    platform::runInBackground(runPickDay());
}

// The page may be closed while the dialog is open, so the wait goes through a guard on this page
// before setDay() touches its members.
QCoro::Task<> PickingPage::runPickDay()
{
    const platform::Guard guard(this);
    const PickDayChoice choice = PickingRules::dayChoice(m_day, m_state.clock().today(), m_byDelivery);
    // Lives in the coroutine's frame, so the address given to the dialog stays valid while this
    // function is suspended.
    QDate picked;
    const DeliveryPicker setup{choice.firstPickable, choice.lastPickable, m_day,
                               app::i18n::tr(QStringLiteral("Άκυρο"))};
    const Reply<int> reply = dateDialog(this, QStringLiteral("Ημέρα"), setup, &picked)->open();
    const std::optional<int> answer = co_await guard(reply);
    // A missing answer also differs from dialogYes, so closing without a choice leaves the day as
    // it was.
    if (answer != dialogYes || !picked.isValid())
        co_return;
    setDay(picked);
}

// An empty list is not exported, and this also covers presses or calls before the records are
// loaded. The text is taken by value because the coroutine must own it across its suspension.
void PickingPage::exportAs(QString how)
{
    if (m_pick.lines.isEmpty())
        return;
    platform::runInBackground(runExport(std::move(how)));
}

QCoro::Task<> PickingPage::runExport(QString how)
{
    const platform::Guard guard(this);
    // The export works on copies and a pointer to the state, never through the page. Changing the
    // day meanwhile does not change what is exported.
    app::AppState *state = &m_state;
    const app::PickDay pick = m_pick;
    const app::DispatchServices services = m_services;
    // While m_export is busy, refreshTexts() disables the export buttons; the operation was given
    // rebuild() as its callback for this.
    auto exporting = m_export.run(
        [state, pick, how, services] { return app::exportPickList(*state, pick, how, services); }, snackFailure(this));
    const std::optional<QString> path = co_await guard(std::move(exporting));
    // A path is announced for the workbook alone; print and share end without a message here, and
    // so does a run that yields no path.
    if (path && how == u"excel")
        showSnack(this, app::i18n::trf(QStringLiteral("Αποθηκεύτηκε: {0}"), *path));
}

// The limit itself counts as wide: 599 is narrow, 600 is not.
bool PickingPage::narrow() const
{
    return width() < PickingRules::narrowBelow;
}

void PickingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rows are replaced when the width crosses the limit, not at every pixel. Before the first
    // fill m_laidOutNarrow is empty and differs from both values, so a resize then still runs
    // rebuild() and turns the controls the right way.
    if (m_laidOutNarrow != narrow())
        rebuild();
}

void PickingPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Icons and ticked rows hold colours taken when they were made, so a new palette needs them
    // made again.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

// The order matters: m_pick is derived first, because the texts, the visibility of the buttons and
// the rows are all read from it. Without records the last step is skipped and m_pick stays empty.
void PickingPage::rebuild()
{
    if (m_records)
        m_pick = app::PickDay::of(*m_records, m_day, m_byDelivery, m_state.clock());
    refreshTexts();
    if (m_records)
        fillLines();
}

// Must work before the records are there too; the export buttons are then hidden and the day chips
// already show their choice.
void PickingPage::refreshTexts()
{
    m_title->setText(app::i18n::tr(QStringLiteral("Λίστα συλλογής")));
    m_back->setText(QStringLiteral("‹ ") + app::i18n::tr(QStringLiteral("Πίσω")));
    const QRgb iconColor = colorScheme(brightnessOf(palette())).primary;
    m_excel->setText(app::i18n::tr(QStringLiteral("Excel")));
    m_excel->setIcon(lineIcon(LineIcon::table, iconColor));
    tipped(QStringLiteral("Excel"), m_excel);
    m_print->setText(app::i18n::tr(QStringLiteral("Εκτύπωση")));
    // The print button is the filled one, so its icon takes the colour meant for use on the
    // primary colour.
    m_print->setIcon(lineIcon(LineIcon::printer, colorScheme(brightnessOf(palette())).onPrimary));
    tipped(QStringLiteral("Εκτύπωση"), m_print);
    m_share->setIcon(lineIcon(LineIcon::share, iconColor));
    tipped(QStringLiteral("Κοινοποίηση"), m_share);
    const bool actions = m_records && !m_pick.lines.isEmpty();
    // A desktop offers the workbook and printing, other devices sharing alone.
    m_excel->setVisible(actions && m_state.isDesktop());
    m_print->setVisible(actions && m_state.isDesktop());
    m_share->setVisible(actions && !m_state.isDesktop());
    for (QPushButton *button : {m_excel, m_print, m_share})
        button->setEnabled(!m_export.busy());

    m_sentDay->setText(app::i18n::tr(QStringLiteral("Στάλθηκαν")));
    m_deliveryDay->setText(app::i18n::tr(QStringLiteral("Παράδοση")));
    m_deliveryDay->setIcon(lineIcon(LineIcon::truck, colorScheme(brightnessOf(palette())).onSurface));
    (m_byDelivery ? m_deliveryDay : m_sentDay)->setChecked(true);
    // Worked out anew from the clock at each refresh. A sent day that was today when chosen is
    // yesterday after midnight, and the selection moves from the first chip to the second.
    const PickDayChoice choice = PickingRules::dayChoice(m_day, m_state.clock().today(), m_byDelivery);
    m_today->setText(app::i18n::tr(QStringLiteral("Σήμερα")));
    m_otherDay->setText(choice.otherLabel);
    m_thirdDay->setText(choice.thirdLabel);
    m_today->setChecked(choice.selected == 0);
    m_otherDay->setChecked(choice.selected == 1);
    m_thirdDay->setChecked(choice.selected == 2);
    m_byProductChip->setText(app::i18n::tr(QStringLiteral("Κατά είδος")));
    m_byCustomerChip->setText(app::i18n::tr(QStringLiteral("Κατά πελάτη")));
    (m_byCustomer ? m_byCustomerChip : m_byProductChip)->setChecked(true);
    if (auto *controls = qobject_cast<QBoxLayout *>(m_controls->layout()))
        controls->setDirection(narrow() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);

    m_summary->setText(PickingRules::summary(m_pick));
    m_empty->setText(app::i18n::tr(QStringLiteral("Δεν στάλθηκαν παραγγελίες αυτή την ημέρα από αυτή τη συσκευή.")));
    m_empty->setVisible(m_pick.lines.isEmpty());
    m_note->setText(app::i18n::tr(QStringLiteral(
        "Μετράνε οι παραγγελίες που στάλθηκαν από το Brevanto (Excel, email, Pylon) σε αυτή τη συσκευή.")));
}

void PickingPage::fillLines()
{
    // The old cards go before new ones are added; otherwise they would pile up in the layout with
    // each rebuild.
    clearLayout(m_lines);
    // Records the width class these rows are built for, which resizeEvent() compares with the
    // current one.
    m_laidOutNarrow = narrow();
    const app::PerBoxOf perBoxOf = [this](const QString &code) { return m_state.perBoxOf(code); };
    const QList<PickCard> cards = PickingRules::cards(m_pick, m_byCustomer, narrow(), perBoxOf);
    QWidget *content = m_summary->parentWidget();
    for (const PickCard &card : cards) {
        QLabel *title = nullptr;
        QVBoxLayout *body = nullptr;
        // By product the customer is empty and no title is asked for, so title stays null and is
        // checked before use.
        QFrame *frame =
            titledCard(content, QStringLiteral("pickCard"), card.customer.isEmpty() ? nullptr : &title, &body);
        if (title)
            title->setText(card.customer);
        body->setSpacing(0);
        for (const PickRow &line : card.rows) {
            auto *row = new PickLineRow(line, narrow(), frame);
            // New rows start unticked; the set gives back the ticks made before the rebuild.
            row->setTicked(m_ticked.contains(line.key));
            row->onPress = [this](PickLineRow *pressed) { toggle(pressed); };
            body->addWidget(row);
        }
        m_lines->addWidget(frame);
    }
}

// The set changes first and the row then reads it, so the two agree. Nothing else is redrawn, and
// the list keeps its place.
void PickingPage::toggle(PickLineRow *row)
{
    PickingRules::toggle(m_ticked, row->key());
    row->setTicked(m_ticked.contains(row->key()));
}

}  // namespace ui

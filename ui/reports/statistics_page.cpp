/*
 * Shows figures, late customers and bar lists computed from the stored order records. The
 * constructor builds the frame of the page and starts loading; the records then land in m_records
 * and rebuild() fills the page from them. The tiles and bars follow the chosen period, while the
 * late customers are worked out from all the records. The views for tiles, bars and late rows are
 * given finished values and, where a press matters, a callback that leads to the customer's
 * history. A change of period, language, palette or width class leads back to rebuild(), which
 * replaces those views.
 */
#include "ui/reports/statistics_page.h"

#include "app/app_state.h"
#include "app/stats/late_customers.h"
#include "app/stats/stats_totals.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/clear_layout_p.h"
#include "ui/common/meaning_colors.h"
#include "ui/common/page_stack.h"
#include "ui/common/pill.h"
#include "ui/common/plain_label.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/snack_host.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/reports/customer_history_page.h"
#include "ui/reports/picking_page.h"
#include "ui/reports/statistics_rules.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

namespace ui {

namespace {

// A figure tile: caption, large value, optional line; as wide as the ratio of its height.
class StatsTileView final : public QFrame {
public:
    // The colour is used only when the tile has a tone; a tile without one keeps the normal text
    // colour, whatever is passed in.
    StatsTileView(const StatsTile &tile, double ratio, const QColor &valueColor, QWidget *parent)
        : QFrame(parent)
        , m_ratio(ratio)
    {
        setObjectName(QStringLiteral("statsTile"));
        setProperty("card", true);
        auto *caption = mutedLabel(this, QStringLiteral("statsTileCaption"), true);
        caption->setText(tile.caption);
        auto *value = plainLabel(this, QStringLiteral("statsTileValue"));
        value->setText(tile.value);
        QString style = QStringLiteral("font-size: 26px; font-weight: 700;");
        if (tile.tone != ShareTone::none)
            style += QStringLiteral(" color: %1;").arg(valueColor.name());
        value->setStyleSheet(style);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(2);
        layout->addWidget(caption);
        layout->addWidget(value);
        auto *under = mutedLabel(this, QStringLiteral("statsTileUnder"), true);
        under->setText(tile.under);
        // A hidden label takes no room in the layout, so a tile without this line has no gap at
        // its foot.
        under->setVisible(!tile.under.isEmpty());
        layout->addWidget(under);
        layout->addStretch(1);
        // The size hint is the least height, and the tile may grow to match its neighbours in the
        // row.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }

protected:
    // The grid gives the width; the height follows it.
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // At a ratio of 2.4 a tile 240 wide asks for a height of 100; at 1.5 it asks for 160. The
        // layout's own minimum wins when larger, so that the texts are not cut. A change of height
        // alone leaves the ratio's part as it was, so the resize this causes does not set off
        // another.
        setMinimumHeight(std::max(int(width() / m_ratio), layout()->minimumSize().height()));
    }

private:
    double m_ratio;
};

// Rows of a label and its value over a thin bar, drawn here; a press on a row
// that names a customer opens that customer's history.
class BarsView final : public QWidget {
public:
    BarsView(QList<BarRow> rows, std::function<void(const QString &)> open, QWidget *parent)
        : QWidget(parent)
        , m_rows(std::move(rows))
        , m_open(std::move(open))
    {
        setObjectName(QStringLiteral("statsBars"));
        // The height is fixed to the size hint, because painting and pressing both count rows from
        // the top at rowHeight() each.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Reads m_rows, as the parameter has been moved from. A single row that names a customer
        // gives the whole widget the hand cursor; the press handler still checks the row.
        for (const BarRow &row : m_rows)
            if (!row.customer.isEmpty())
                setCursor(Qt::PointingHandCursor);
    }

    // With a font height of 16 a row takes 36 pixels, so five rows ask for 180.
    QSize sizeHint() const override { return {200, rowHeight() * int(m_rows.size())}; }
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }
    const QList<BarRow> &rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Colours are looked up at each painting, so the bars follow a new palette without being
        // told.
        const ColorScheme &colors = colorScheme(brightnessOf(palette()));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics metrics(font());
        const QFontMetrics boldMetrics(bold);
        for (int at = 0; at < m_rows.size(); ++at) {
            const BarRow &row = m_rows[at];
            const int top = at * rowHeight();
            // Measured with the bold font, since the value is drawn in bold; the normal metrics
            // would reserve too little room.
            const int valueWidth = boldMetrics.horizontalAdvance(row.value);
            const QRect text(0, top + 4, width(), metrics.height());
            painter.setFont(font());
            painter.setPen(QColor::fromRgba(colors.onSurface));
            // The label gets what the value leaves, less a gap of 12: in a width of 300 with a
            // value of 60 it has 228 pixels and is shortened to fit.
            painter.drawText(text.adjusted(0, 0, -valueWidth - 12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(row.label, Qt::ElideRight, width() - valueWidth - 12));
            painter.setFont(bold);
            painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, row.value);
            // With a font height of 16 the text covers 4 to 19 within the row, and the track
            // starts at 24 and ends at 29 of 36.
            const QRectF track(0, text.bottom() + 5, width(), 5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(colors.surfaceContainerHigh));
            painter.drawRoundedRect(track, 2.5, 2.5);
            // The fraction is a share of the track's width, so 0.5 on 300 pixels fills 150. At
            // zero the bare track remains.
            if (row.fraction > 0) {
                painter.setBrush(QColor::fromRgba(colors.primary));
                painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * row.fraction, 5), 2.5, 2.5);
            }
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The inverse of the painting: at 36 pixels per row, a press at 80 falls in row 2, counted
        // from zero. The checks cover presses outside the rows and rows that name no customer. The
        // callback itself is not checked, so it must be callable.
        const int at = int(event->position().y()) / rowHeight();
        if (at >= 0 && at < m_rows.size() && !m_rows[at].customer.isEmpty())
            m_open(m_rows[at].customer);
    }

private:
    // The size hint, the painting and the press all use this one formula and must stay in step.
    // The 20 pixels beyond the text are 4 above it, 4 before the track, 5 for the track and 7
    // below.
    int rowHeight() const { return fontMetrics().height() + 20; }

    QList<BarRow> m_rows;
    std::function<void(const QString &)> m_open;
};

// A late customer's row; a press opens the customer's history.
class LateRowView final : public QFrame {
public:
    // Builds one of two forms: with table set, five columns in one line under the shared heads;
    // otherwise the name over a muted line, with the chip at the right. The form is fixed for the
    // row's life, so the page makes new rows when the width crosses the limit.
    LateRowView(const LateRow &row, bool table, std::function<void()> open, QWidget *parent)
        : QFrame(parent)
        , m_open(std::move(open))
    {
        setObjectName(QStringLiteral("lateRow"));
        setCursor(Qt::PointingHandCursor);
        auto *name = plainLabel(this, QStringLiteral("lateName"));
        name->setText(row.name);
        name->setStyleSheet(QStringLiteral("font-weight: 700;"));
        // A delay given in weeks gets the red pill, a shorter form of it the warning one.
        auto *chip = new Pill(row.chip, row.inWeeks ? PillKind::red : PillKind::warn, this);
        chip->setObjectName(QStringLiteral("lateChip"));
        auto *layout = new QGridLayout(this);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setHorizontalSpacing(12);
        if (table) {
            // The order must match the heads that rebuild() writes over these columns, where the
            // name comes first.
            const QString texts[] = {row.rhythm, row.since, row.rep};
            layout->addWidget(name, 0, 0);
            for (int column = 0; column < 3; ++column)
                layout->addWidget(twoLines(texts[column]), 0, column + 1);
            layout->addWidget(chip, 0, 4, Qt::AlignRight);
            setColumns(layout);
        } else {
            auto *line = mutedLabel(this, QStringLiteral("lateLine"), true);
            line->setText(row.narrowLine);
            line->setWordWrap(true);
            layout->addWidget(name, 0, 0);
            layout->addWidget(line, 1, 0);
            // The chip spans both lines and is centred between them, beside the name and the muted
            // line.
            layout->addWidget(chip, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
            layout->setColumnStretch(0, 1);
        }
    }

    // The table's shares of the width, 3 : 2 : 2 : 2, and the chip's fixed column.
    static void setColumns(QGridLayout *layout)
    {
        // Called for the rows and for the heads, each a grid of its own, so that their columns
        // line up; both also use a spacing of 12. A width of 1048 loses 48 to the gaps and 100 to
        // the chip, and the other 900 split into 300, 200, 200 and 200, as long as no text needs
        // more.
        const int stretches[] = {3, 2, 2, 2};
        for (int column = 0; column < 4; ++column) {
            layout->setColumnStretch(column, stretches[column]);
            layout->setColumnMinimumWidth(column, 20);
        }
        // The chip's column has no stretch, so spare width goes to the other four. The heads have
        // nothing in this column, and the minimum keeps its place free there.
        layout->setColumnMinimumWidth(4, 100);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The callback is called unchecked, so a row must be given a callable one.
        if (event->button() == Qt::LeftButton)
            m_open();
    }

private:
    QLabel *twoLines(const QString &text)
    {
        QLabel *label = plainLabel(this, QStringLiteral("lateCell"));
        label->setText(text);
        label->setWordWrap(true);
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        // Ignoring the width hint leaves the column's width to the stretch factors; a long text
        // wraps and is cut after two lines instead of pushing the columns out of line with the
        // heads.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    }

    std::function<void()> m_open;
};

}  // namespace

// Makes the parts that stay for the page's life: the bar, the chips, the empty message and the
// containers. The tiles, the late card and the bar cards are left to rebuild().
StatsPage::StatsPage(app::AppState &state, app::DispatchServices services, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_services(services)
{
    setObjectName(QStringLiteral("statsPage"));
    const ReportBar bar = reportBar(this, QStringLiteral("stats"));
    m_body = reportBody(this, bar, QStringLiteral("statsProgress"));
    m_title = bar.title;
    m_back = bar.back;
    m_download = new QPushButton(bar.bar);
    m_download->setObjectName(QStringLiteral("statsDownload"));
    m_download->setProperty("flat", true);
    // Starts the export and returns at once; the coroutine reports the result itself.
    connect(m_download, &QPushButton::clicked, this, [this] { platform::runInBackground(runExportHistory()); });
    m_picking = new QPushButton(bar.bar);
    m_picking->setObjectName(QStringLiteral("statsPicking"));
    m_picking->setProperty("flat", true);
    connect(m_picking, &QPushButton::clicked, this, [this] { PickingPage::open(this, m_state, m_services); });
    bar.actions->addWidget(m_download);
    bar.actions->addWidget(m_picking);

    QVBoxLayout *column = nullptr;
    QWidget *scroll = scrollingColumn(this, QStringLiteral("statsList"), &column);
    QWidget *content = column->parentWidget();
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The chips are appended in the order of periods(), and rebuild() pairs the two lists by
    // index, so nothing may be added to m_periodChips elsewhere.
    for (const StatsPeriod &period : StatsRules::periods()) {
        QPushButton *chip = choiceChip(content, QStringLiteral("statsPeriod%1").arg(period.days));
        connect(chip, &QPushButton::clicked, this, [this, days = period.days] { setPeriod(days); });
        chips->addWidget(chip);
        m_periodChips.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    m_empty = mutedLabel(content, QStringLiteral("statsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);

    // One parent for the tiles, the late card and the bars, so that they can be hidden together
    // when there is nothing to count.
    m_filled = new QWidget(content);
    auto *filled = new QVBoxLayout(m_filled);
    filled->setContentsMargins(0, 0, 0, 0);
    filled->setSpacing(14);
    m_tiles = new QGridLayout;
    m_tiles->setSpacing(12);
    filled->addLayout(m_tiles);
    m_late = new QVBoxLayout;
    filled->addLayout(m_late);
    // A widget rather than a bare layout, because rebuild() swaps the layout inside it between a
    // row and a column.
    m_barsBox = new QWidget(m_filled);
    filled->addWidget(m_barsBox);
    column->addWidget(m_filled);
    column->addStretch(1);

    // The load callback shows index 1, so this has to be the second page in the stack.
    m_body->addWidget(scroll);

    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &StatsPage::rebuild);
    // Gives the bar and the chips their texts while the records are still loading; the rest of
    // rebuild() is skipped until then.
    rebuild();
    platform::runInBackground(loadRecords(this, &m_state, [this](QList<app::OrderStat> records) {
        m_records = std::move(records);
        m_body->setCurrentIndex(1);
        rebuild();
    }));
}

// Without a page stack around the context nothing opens. Otherwise a new page is made on each call
// and handed to the stack.
void StatsPage::open(QWidget *context, app::AppState &state, app::DispatchServices services)
{
    if (PageStack *stack = PageStack::of(context))
        stack->push(new StatsPage(state, services));
}

// The value is matched against the days of the chips, so it should be one that periods() offers.
void StatsPage::setPeriod(int days)
{
    m_period = days;
    rebuild();
}

// No value means that the records are not loaded yet, which differs from an empty list, meaning no
// orders in the period.
std::optional<QList<app::OrderStat>> StatsPage::inPeriod() const
{
    if (!m_records)
        return std::nullopt;
    return app::recordsOfLastDays(*m_records, m_period, m_state.clock());
}

bool StatsPage::wide() const
{
    return width() >= StatsRules::wideFrom;
}

void StatsPage::downloadBusy()
{
    // The button is off while an export runs, so a second one cannot be started from it.
    m_download->setEnabled(!m_export.busy());
}

// Exports the history as the state holds it; the chosen period is not passed on. The work captures
// the state's pointer and a copy of the services instead of the page, and the wait goes through
// the guard because the page may be closed meanwhile.
QCoro::Task<> StatsPage::runExportHistory()
{
    const platform::Guard guard(this);
    app::AppState *state = &m_state;
    const app::DispatchServices services = m_services;
    auto exporting = m_export.run([state, services] { return state->exportHistory(services); }, snackFailure(this));
    const std::optional<QString> message = co_await guard(std::move(exporting));
    // The message comes ready from exportHistory() and is shown as it is; without one nothing
    // appears.
    if (message)
        showSnack(this, *message);
}

// The common target of a press on a late customer's row and on a bar that names a customer.
void StatsPage::history(const QString &name)
{
    CustomerPage::open(this, m_state, name, QString());
}

void StatsPage::resizeEvent(QResizeEvent *event)
{
    // Both limits are compared before and after, and the contents are rebuilt only when one is
    // crossed; between them the layouts and the tiles adapt by themselves. A first event with an
    // invalid old size has a width of -1 and counts as below both limits.
    const bool wasWide = event->oldSize().width() >= StatsRules::wideFrom;
    const bool wasTable = event->oldSize().width() >= StatsRules::lateTableFrom;
    QWidget::resizeEvent(event);
    if (wasWide != wide() || wasTable != (width() >= StatsRules::lateTableFrom))
        rebuild();
}

void StatsPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icons, the tile values and other coloured parts take their colours when made, so they
    // are made again for a new palette.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

// Works in three steps: the texts that are there from the start, then what is visible, then the
// contents. The last step needs records, so it is left out while they are loading and when there
// are none.
void StatsPage::rebuild()
{
    m_title->setText(app::i18n::tr(QStringLiteral("Στατιστικά")));
    m_back->setText(QStringLiteral("‹ ") + app::i18n::tr(QStringLiteral("Πίσω")));
    const ColorScheme &colors = colorScheme(brightnessOf(palette()));
    m_download->setIcon(lineIcon(LineIcon::download, colors.primary));
    setPlainToolTip(m_download, app::i18n::tr(QStringLiteral("Εξαγωγή ιστορικού CSV")));
    m_picking->setIcon(lineIcon(LineIcon::checklist, colors.primary));
    m_picking->setText(app::i18n::tr(QStringLiteral("Λίστα συλλογής")));
    tipped(QStringLiteral("Λίστα συλλογής"), m_picking);
    for (qsizetype at = 0; at < m_periodChips.size(); ++at) {
        const StatsPeriod &period = StatsRules::periods()[at];
        m_periodChips[at]->setText(app::i18n::tr(QString::fromUtf16(period.label)));
        // The check follows m_period and not the press, so a period set from code marks its chip
        // as well.
        m_periodChips[at]->setChecked(period.days == m_period);
    }
    // True only once the records are loaded and turn out empty. During loading both the message
    // and the contents stay hidden.
    const bool none = m_records && m_records->isEmpty();
    m_empty->setText(
        app::i18n::tr(QStringLiteral("Δεν υπάρχουν ακόμα στατιστικά. Μετράνε οι παραγγελίες που στέλνονται "
                                     "(Excel, email, Pylon) από τώρα και μετά, όχι τα demo δεδομένα.")));
    m_empty->setVisible(none);
    m_filled->setVisible(m_records && !none);
    if (!m_records || none)
        return;

    // The dereference holds because the return above has ruled out missing records. The period
    // itself may still contain no orders.
    const app::Totals totals = app::Totals::of(*inPeriod(), m_state.clock());
    clearLayout(m_tiles);
    const int columns = wide() ? 4 : 2;
    const QList<StatsTile> tiles = StatsRules::tiles(totals);
    for (int at = 0; at < tiles.size(); ++at) {
        const QColor tone =
            tiles[at].tone == ShareTone::low ? appColors(*this).attention : statusColors(PillKind::ok, *this).text;
        // Tiles fill the grid row by row: the sixth, at index 5, goes to row 1, column 1 with four
        // columns, and to row 2, column 1 with two. Four in a row get the flatter ratio of 2.4.
        m_tiles->addWidget(new StatsTileView(tiles[at], wide() ? 2.4 : 1.5, tone, m_filled), at / columns,
                           at % columns);
    }
    // The grid is reused and keeps its stretch factors when emptied. Without resetting columns 2
    // and 3 to zero, they would go on taking half the width after a change from four columns to
    // two.
    for (int column = 0; column < 4; ++column)
        m_tiles->setColumnStretch(column, column < columns ? 1 : 0);

    clearLayout(m_late);
    QLabel *heading = nullptr;
    QVBoxLayout *lateBody = nullptr;
    QFrame *lateCard = titledCard(m_filled, QStringLiteral("lateCard"), &heading, &lateBody);
    heading->setText(app::i18n::tr(QStringLiteral("Πελάτες που άργησαν να παραγγείλουν")));
    // Uses all the records instead of inPeriod(), so the chips above do not change who counts as
    // late.
    const QList<app::LateCustomer> late = app::lateCustomers(*m_records, m_state.clock());
    if (!late.isEmpty()) {
        auto *badge = new Pill(StatsRules::lateBadge(late.size()), PillKind::warn, lateCard);
        badge->setObjectName(QStringLiteral("lateBadge"));
        auto *head = new QHBoxLayout;
        // A widget belongs in one layout at a time, so the heading leaves the card's body before
        // it joins the badge in a row, and that row goes in at index 0 to stay on top.
        lateBody->removeWidget(heading);
        head->addWidget(heading, 1);
        head->addWidget(badge);
        lateBody->insertLayout(0, head);
    }
    if (late.isEmpty()) {
        auto *nobody = mutedLabel(lateCard, QStringLiteral("lateNone"));
        nobody->setText(app::i18n::tr(QStringLiteral("Κανένας: όλοι οι τακτικοί πελάτες παράγγειλαν στην ώρα τους.")));
        nobody->setWordWrap(true);
        lateBody->addWidget(nobody);
    }
    const bool table = width() >= StatsRules::lateTableFrom;
    // The heads appear only over a table with rows in it; the narrow form and the empty card go
    // without them.
    if (table && !late.isEmpty()) {
        auto *heads = new QWidget(lateCard);
        auto *headLayout = new QGridLayout(heads);
        headLayout->setContentsMargins(0, 4, 0, 0);
        headLayout->setHorizontalSpacing(12);
        const QString titles[] = {app::i18n::tr(QStringLiteral("ΠΕΛΑΤΗΣ")), app::i18n::tr(QStringLiteral("ΣΥΝΗΘΩΣ")),
                                  app::i18n::tr(QStringLiteral("ΤΕΛΕΥΤΑΙΑ")), app::i18n::tr(QStringLiteral("ΠΩΛΗΤΗΣ"))};
        for (int column = 0; column < 4; ++column) {
            QLabel *title = mutedLabel(heads, QStringLiteral("lateHead"), true);
            title->setText(titles[column]);
            headLayout->addWidget(title, 0, column);
        }
        // Gives the heads the same columns as the rows, including the chip's, which has no title.
        LateRowView::setColumns(headLayout);
        lateBody->addWidget(heads);
    }
    // The name is copied into the callback, because the loop's row is gone by the time of a press.
    for (const LateRow &row : StatsRules::lateRows(late))
        lateBody->addWidget(new LateRowView(
            row, table, [this, name = row.name] { history(name); }, lateCard));
    auto *lateNote = mutedLabel(lateCard, QStringLiteral("lateNote"), true);
    lateNote->setText(app::i18n::tr(QStringLiteral(
        "Από τις παραγγελίες που στάλθηκαν από την εφαρμογή σε αυτή τη συσκευή (τους τελευταίους 6 μήνες).")));
    lateNote->setWordWrap(true);
    lateBody->addWidget(lateNote);
    m_late->addWidget(lateCard);

    // A widget can hold one layout, so the old one must be deleted before the next is created on
    // it. It is emptied first, since deleting a layout does not delete the widgets it arranged.
    if (QLayout *old = m_barsBox->layout()) {
        clearLayout(old);
        delete old;
    }
    QBoxLayout *bars = wide() ? static_cast<QBoxLayout *>(new QHBoxLayout(m_barsBox))
                              : static_cast<QBoxLayout *>(new QVBoxLayout(m_barsBox));
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(12);
    // These lists come from the same totals as the tiles, so they cover the same period.
    for (const BarList &list : StatsRules::bars(totals)) {
        QLabel *caption = nullptr;
        QVBoxLayout *body = nullptr;
        QFrame *card = titledCard(m_barsBox, QStringLiteral("statsBarCard"), &caption, &body);
        caption->setText(list.caption);
        // A dash stands in for a list without rows, so its card keeps its caption and its place
        // beside the others.
        if (list.rows.isEmpty()) {
            auto *dash = mutedLabel(card, QStringLiteral("statsBarsNone"));
            dash->setText(QStringLiteral("—"));
            body->addWidget(dash);
        } else {
            body->addWidget(new BarsView(
                list.rows, [this](const QString &name) { history(name); }, card));
        }
        // Cards in one row are equally high, and the stretch keeps the bars of a shorter list at
        // the top.
        body->addStretch(1);
        // Equal factors divide the width evenly when the cards stand side by side.
        bars->addWidget(card, 1);
    }
}

}  // namespace ui

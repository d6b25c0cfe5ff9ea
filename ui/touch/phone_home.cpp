/*
 * Builds the phone's home page once and then refills it in place from TouchHome and the app state.
 * The constructor creates the widgets and connects three change signals, from the home, the state
 * and the language, to one rebuild, which reads everything afresh and so needs no arguments. Taps
 * go the other way: they call TouchHome, whose changes come back as a signal and another rebuild.
 * The resize handler places the floating new-order button by hand and rebuilds only when the
 * number of tile columns changes.
 */
#include "ui/touch/phone_home.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "ui/common/elided_label.h"
#include "ui/common/logo_image_p.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme_colors.h"
#include "ui/common/tooltips.h"
#include "ui/touch/new_order_ways_p.h"
#include "ui/touch/touch_home.h"
#include "ui/touch/touch_home_parts_p.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int phoneLogoSide = 38;
// Used twice, for the bar's fixed height and for placing the new-order button over it, so both
// move together.
constexpr int phoneBarHeight = 64;
// An upper bound only: smaller pictures keep their own size.
constexpr QSize watermarkBound{260, 200};

}  // namespace

// The page under the list: the stored logo faintly in its middle, when asked for.
class Watermark final : public QWidget {
public:
    using QWidget::QWidget;

    // A null pixmap turns the picture off. The repaint is only scheduled here, so several calls in
    // a row cost one painting.
    void setPicture(QPixmap picture)
    {
        m_picture = std::move(picture);
        update();
    }

protected:
    // Child widgets paint after their parent, so the picture lies behind the header and the tiles.
    // It is centred in the whole scrolled page, not in the part in view.
    void paintEvent(QPaintEvent *) override
    {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(appColors(*this).phoneWatermark);
        // Fits the bound without enlarging: 1000x500 scales to 260x130 and stays so, while 100x50
        // would also scale to 260x130 but is cut back to 100x50. Both sides shrink by one factor,
        // so the shape is kept.
        const QSize size = m_picture.size().scaled(watermarkBound, Qt::KeepAspectRatio).boundedTo(m_picture.size());
        painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                           m_picture);
    }

private:
    QPixmap m_picture;
};

// The initialisers lean on the order of the members in the class: the scroll area comes before the
// content, and the content before the widgets that take it as parent. The new-order button is a
// child of this page instead, so it stays put while the content scrolls.
PhoneHome::PhoneHome(TouchHome &home, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
    , m_scroll(new PullScrollArea([&home] { return home.refresh(); }, this))
    , m_content(new Watermark(m_scroll))
    , m_logo(homeLogo(m_content, phoneLogoSide))
    , m_company(new ElidedLabel(m_content))
    , m_source(new ElidedLabel(m_content))
    , m_refresh(new QPushButton(QStringLiteral("⟳"), m_content))
    , m_search(homeSearchField(home, m_content))
    , m_banners(new BannerList(home, false, m_content))
    , m_chips(new FilterChips(home, true, m_content))
    , m_tiles(new TileGrid(home, m_content))
    , m_newOrder(newOrderButton(home, newOrderSide, true, this))
{
    setObjectName(QStringLiteral("phoneHome"));
    setProperty("background", QStringLiteral("surface"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);

    m_company->setObjectName(QStringLiteral("homeCompany"));
    QFont title = m_company->font();
    title.setPixelSize(18);
    title.setWeight(QFont::Bold);
    m_company->setFont(title);
    m_source->setObjectName(QStringLiteral("homeSource"));
    m_refresh->setObjectName(QStringLiteral("homeRefresh"));
    m_refresh->setProperty("flat", true);
    m_refresh->setStyleSheet(QStringLiteral("QPushButton { font-size: 22px; padding: 4px 10px; }"));
    // A slot cannot await, so the refresh task is handed to the background runner.
    connect(m_refresh, &QPushButton::clicked, this, [this] { platform::runInBackground(m_home.refresh()); });
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_company);
    names->addWidget(m_source);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(m_logo);
    header->addLayout(names, 1);
    header->addWidget(m_refresh);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(8);
    // Each column puts a value over its label. The two lists grow in step, because rebuild pairs
    // them by index.
    for (int i = 0; i < 3; ++i) {
        QLabel *value = plainLabel(m_content, QStringLiteral("figureValue%1").arg(i));
        QFont big = value->font();
        big.setPixelSize(24);
        big.setWeight(QFont::Bold);
        value->setFont(big);
        QLabel *label = plainLabel(m_content, QStringLiteral("figureLabel%1").arg(i));
        label->setProperty("tone", QStringLiteral("muted"));
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(value);
        column->addWidget(label);
        figures->addLayout(column, 1);
        m_figureValues.append(value);
        m_figureLabels.append(label);
    }

    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(16, 14, 16, 16);
    content->setSpacing(12);
    content->addLayout(header);
    content->addLayout(figures);
    content->addWidget(m_search);
    content->addWidget(m_banners);
    content->addWidget(m_chips);
    content->addWidget(m_tiles, 1);
    m_scroll->setWidget(m_content);
    // A phone scrolls by touch: a scroll bar would only narrow the tiles.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setProperty("bar", QStringLiteral("tinted"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(phoneBarHeight);
    // A 390 wide phone leaves each item about a fifth of the bar: no margins,
    // so that the widest label keeps its item clear of the new-order button.
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    // Each item gets the same stretch, so the four share evenly what the gap in the middle leaves.
    // They are also kept in m_bar for rebuild to refresh.
    const auto item = [this, barLayout](QString sign, QString label, std::optional<QString> tip, bool current,
                                        std::function<void()> action) {
        auto *made = new NavItem(std::move(sign), std::move(label), std::move(tip), current, false);
        connect(made, &NavItem::clicked, this, std::move(action));
        barLayout->addWidget(made, 1);
        m_bar.append(made);
    };
    // The page already shows the orders, so a tap on the current item has nothing to do.
    item(QStringLiteral("📥"), QStringLiteral("Παραγγελίες"), QStringLiteral("Τα email και οι σαρώσεις με παραγγελίες."),
         true, [] {});
    item(QStringLiteral("📊"), QStringLiteral("Στατιστικά"), std::nullopt, false, [this] { m_home.statistics(); });
    // With two items on either side, this gap falls in the middle of the bar, under the centred
    // button, with 2 pixels to spare at each edge.
    barLayout->addSpacing(newOrderSide + 4);
    item(QStringLiteral("✨"), QStringLiteral("Βοηθός"), std::nullopt, false, [this] { m_home.assistantOrInfo(); });
    item(QStringLiteral("⚙"), QStringLiteral("Ρυθμίσεις"), std::nullopt, false, [this] { m_home.settings(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(bar);

    connect(&m_home, &TouchHome::changed, this, &PhoneHome::rebuild);
    connect(&m_home.state(), &app::AppState::changed, this, &PhoneHome::rebuild);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &PhoneHome::rebuild);
    rebuild();
}

void PhoneHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Docked in the middle of the bottom bar, standing out above it.
    m_newOrder->move((width() - newOrderSide) / 2, height() - phoneBarHeight - newOrderSide / 3);
    // The button was created before the bar, and later siblings lie on top, so without this the
    // bar would cover its lower part.
    m_newOrder->raise();
    const int perRow = tilesPerRow(width());
    // rebuild stores the column count it used in this property. Comparing with it spares a full
    // refill for each pixel of a resize that leaves the columns as they are.
    if (m_tiles->property("perRow").toInt() != perRow)
        rebuild();
}

// Safe to repeat at will in the sense that it creates no widgets itself and only sets values on
// those from the constructor.
void PhoneHome::rebuild()
{
    const app::AppState &state = m_home.state();
    const app::Settings &settings = state.settings();
    refreshHomeLogo(m_logo, state.logo(), phoneLogoSide);
    m_company->setText(homeTitle(settings.companyName));
    m_source->setText(m_home.sourceLine(false));
    m_source->setColor(palette().color(QPalette::PlaceholderText));
    tipped(QStringLiteral("Ανανέωση"), m_refresh);
    m_refresh->setEnabled(!state.loading());

    const QList<KeyFigure> figures = m_home.figures(false);
    // Bounded by both lists: figures beyond the third are left out, and with fewer the remaining
    // labels keep their text.
    for (int i = 0; i < figures.size() && i < m_figureValues.size(); ++i) {
        m_figureValues[i]->setText(figures[i].value);
        m_figureLabels[i]->setText(figures[i].label);
    }
    refreshSearchField(m_search, m_home);
    m_banners->fill(m_home.banners(false));
    m_chips->refresh();

    const int perRow = tilesPerRow(width());
    m_tiles->setProperty("perRow", perRow);
    // The phone marks no tile as selected, hence the nullopt. The loading flag is set only while
    // there are no mails yet, so a refresh over a filled list does not raise it, and the
    // empty-list text is withheld until loading ends.
    m_tiles->fill(m_home.visible(), std::nullopt, state.loading() && state.mails().isEmpty(),
                  state.loading() ? QString() : emptyListText(m_home.filter()), perRow);
    // Needs both the setting and a stored logo; otherwise the null pixmap clears a picture set
    // earlier.
    m_content->setPicture(settings.logoWatermark && state.logo() ? logoOrProduct(state.logo()) : QPixmap());
    for (NavItem *item : std::as_const(m_bar))
        item->refresh();
    // The ways report a change of busy through TouchHome's changed signal, which leads back here,
    // so the button is enabled again when a way ends.
    m_newOrder->setEnabled(!m_home.ways().busy());
    setPlainToolTip(m_newOrder,
                    app::i18n::tr(QStringLiteral("Νέα παραγγελία: φωτογραφία, PDF, κείμενο από Viber ή φωνή")));
}

}  // namespace ui

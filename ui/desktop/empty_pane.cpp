/*
 * Fills the order pane with a short text, an optional settings button and a faint centred logo.
 * setContent sets the child widgets and keeps the look and the pixmap, from which paintEvent draws
 * the logo behind them. A click on the button is only passed on as a signal.
 */
#include "ui/desktop/empty_pane.h"

#include "app/storage/translation.h"
#include "ui/common/assets.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme_colors.h"
#include "ui/common/tooltips.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr QSize watermarkBox{360, 300};

// Missing bytes and bytes that do not decode both lead to the bundled image. If that cannot be
// loaded either, the result is a null pixmap and paintEvent draws nothing.
QPixmap watermarkOf(const std::optional<QByteArray> &logo)
{
    QPixmap image;
    if (!logo || !image.loadFromData(*logo))
        image.load(assetPath(QStringLiteral("assets/brand/brevanto.png")));
    if (image.isNull())
        return image;
    // Images are only ever shrunk, since enlarging a small logo would blur it. One of 720 by 300
    // becomes 360 by 150.
    if (image.width() > watermarkBox.width() || image.height() > watermarkBox.height())
        image = image.scaled(watermarkBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace

EmptyPane::EmptyPane(QWidget *parent)
    : QFrame(parent)
    , m_text(plainLabel(this, QStringLiteral("emptyPaneText")))
    , m_settings(new QPushButton(this))
{
    setObjectName(QStringLiteral("emptyPane"));
    setProperty("card", true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setProperty("tone", QStringLiteral("outline"));
    m_settings->setObjectName(QStringLiteral("emptyPaneSettings"));
    m_settings->setProperty("filled", true);
    connect(m_settings, &QPushButton::clicked, this, &EmptyPane::settingsRequested);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    // Three parts of the spare height go above the text and one below: of 400 free pixels, 300 lie
    // above.
    layout->addStretch(3);
    layout->addWidget(m_text);
    layout->addWidget(m_settings, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void EmptyPane::setContent(const EmptyPaneLook &look, const std::optional<QByteArray> &logo, bool settingsReachable)
{
    if (look.watermark && (m_watermark.isNull() || logo != m_logo))
        m_watermark = watermarkOf(logo);
    m_logo = logo;
    m_look = look;
    m_text->setText(look.text);
    m_settings->setText(app::i18n::tr(QStringLiteral("Ρυθμίσεις")));
    m_settings->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system")));
    tipped(QStringLiteral("Ρυθμίσεις"), m_settings);
    m_settings->setVisible(look.setup && settingsReachable);
    // The watermark is painted by hand, so a change of it alone would not cause a repaint.
    update();
}

void EmptyPane::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_look.watermark || m_watermark.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(appColors(*this).paneWatermark);
    const QSize size = m_watermark.deviceIndependentSize().toSize();
    // A 360 by 300 logo in a pane of 800 by 600 lands at (220, 150). In a pane smaller than the
    // logo the offsets turn negative and both sides are cut equally. The child widgets are painted
    // afterwards and so stay on top.
    painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), m_watermark);
}

}  // namespace ui

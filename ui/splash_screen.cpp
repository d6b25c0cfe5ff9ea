/*
 * Shows a picture, a title, a loading line and an endless bar as one column, held in the middle by
 * stretches above and below. New data comes in through setContent(), which sets the texts at each
 * call but renders the picture only when it has to. The picture is the given logo, else the
 * product image, else nothing.
 */
#include "ui/splash_screen.h"

#include "app/storage/translation.h"
#include "ui/common/assets.h"
#include "ui/splash_screen_p.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString productName = QStringLiteral("Brevanto");
const QString productImage = QStringLiteral("assets/brand/brevanto.png");
// In logical pixels; splashImage() multiplies by the screen's ratio.
constexpr QSize logoBounds(260, 160);
constexpr int productImageHeight = 110;
constexpr int progressWidth = 160;
constexpr int splashTitlePixels = 22;

// In physical pixels for the screen's ratio, so that it stays sharp.
QPixmap splashImage(const std::optional<QByteArray> &logo, qreal ratio)
{
    QImage image;
    // A logo that cannot be decoded is treated like a missing one and falls through to the product
    // image.
    if (logo && image.loadFromData(*logo)) {
        // Fits the logo inside the bounds. At ratio 2 these are 520 × 320, so a logo of 1000 × 500
        // becomes 520 × 260 and is shown at 260 × 130.
        image = image.scaled(logoBounds * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (image.load(assetPath(productImage))) {
        image = image.scaledToHeight(qRound(productImageHeight * ratio), Qt::SmoothTransformation);
    } else {
        // The null pixmap makes showImage() hide the label.
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // Without the ratio Qt would take each pixel as a logical one and show the picture twice as
    // large on a screen of ratio 2.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QLabel *centredLine(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);  // a company name is no markup
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

SplashTexts splashTexts(const QString &companyName)
{
    // The product's name is then the title, so the line below does not repeat it.
    if (companyName.isEmpty())
        return {productName, app::i18n::tr(QStringLiteral("Φόρτωση παραγγελιών…"))};
    return {companyName, app::i18n::tr(QStringLiteral("Brevanto · Φόρτωση παραγγελιών…"))};
}

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent)
    , m_image(new QLabel(this))
    , m_title(centredLine("splashTitle", this))
    , m_subtitle(centredLine("splashSubtitle", this))
{
    setAttribute(Qt::WA_StyledBackground);
    setProperty("background", QStringLiteral("surface"));
    m_image->setObjectName(QStringLiteral("splashImage"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(splashTitlePixels);
    m_title->setFont(titleFont);
    m_subtitle->setProperty("tone", QStringLiteral("outline"));

    auto *progress = new QProgressBar(this);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(progressWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_image, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(m_title);
    layout->addSpacing(6);
    layout->addWidget(m_subtitle);
    layout->addSpacing(24);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void SplashScreen::setContent(const std::optional<QByteArray> &logo, const QString &companyName)
{
    const SplashTexts texts = splashTexts(companyName);
    m_title->setText(texts.title);
    m_subtitle->setText(texts.subtitle);
    // The flag is needed for a first call without a logo: m_logo is empty then too, and the
    // comparison alone would skip the product image.
    if (!m_imageShown || logo != m_logo)
        showImage(logo);
}

void SplashScreen::showImage(const std::optional<QByteArray> &logo)
{
    const QPixmap pixmap = splashImage(logo, devicePixelRatioF());
    m_image->setPixmap(pixmap);
    // A hidden label takes no room in the column, so the texts do not sit under an empty picture.
    m_image->setVisible(!pixmap.isNull());
    m_imageShown = true;
    // Stored even if the bytes could not be decoded, so the same broken logo is not tried again at
    // the next refresh.
    m_logo = logo;
}

}  // namespace ui

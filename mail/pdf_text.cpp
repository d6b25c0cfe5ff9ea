#include "mail/pdf_text.h"

#include "platform/background_work.h"

#include "engine/format_error.h"
#include "engine/white_space.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace mail {

namespace {

constexpr int maxPictures = 5;
constexpr double pictureSide = 1600.0;

// A gap wider than this share of the character height, where Poppler ended a
// word with a space after it, is a space: Poppler drops the space characters
// themselves, and a real space of a small font (Calibri at 11 points: 2.5
// points) is narrower than the tolerance of 3 points.
constexpr double spaceShareOfHeight = 0.18;

// One positioned character; y grows downwards from the top of the page.
struct PdfChar {
    char32_t text;
    double x0;
    double x1;
    double y;
    qsizetype seq;
    double height;
    bool endsWordWithSpace = false;
};

void ignorePopplerMessage(const QString &, const QVariant &)
{}

std::unique_ptr<Poppler::Document> openPdf(const QByteArray &bytes)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { Poppler::setDebugErrorFunction(ignorePopplerMessage, QVariant()); });
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        throw engine::FormatError(QStringLiteral("το PDF δεν ανοίγει"));
    if (document->isLocked())
        throw engine::FormatError(QStringLiteral("το PDF προστατεύεται με κωδικό"));
    document->setRenderHint(Poppler::Document::HideAnnotations);
    document->setPaperColor(Qt::white);
    return document;
}

bool isSkipped(char32_t code)
{
    return code == 0 || code == 0xFFFE || code == 0xFFFF || code == u'\r' || code == u'\n';
}

// Ligatures (U+FB00-FB06) become their letters, each with its share of the box.
void appendChar(QList<PdfChar> &chars, char32_t code, const QRectF &box)
{
    if (isSkipped(code) || (code == u' ' && box.width() <= 0))
        return;
    QList<uint> parts{code};
    if (code >= 0xFB00 && code <= 0xFB06)
        parts = QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_KD).toUcs4();
    const double share = box.width() / double(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const double left = box.left() + share * double(i);
        chars.append({parts[i], left, left + share, box.top(), chars.size(), box.height()});
    }
}

// Text boxes in the page's own space, before its /Rotate turns it for display.
Poppler::Page::Rotation unrotated(const Poppler::Page &page)
{
    switch (page.orientation()) {
    case Poppler::Page::Landscape:
        return Poppler::Page::Rotate270;
    case Poppler::Page::UpsideDown:
        return Poppler::Page::Rotate180;
    case Poppler::Page::Seascape:
        return Poppler::Page::Rotate90;
    default:
        return Poppler::Page::Rotate0;
    }
}

QList<PdfChar> pageChars(const Poppler::Page &page)
{
    QList<PdfChar> chars;
    for (const std::unique_ptr<Poppler::TextBox> &word : page.textList(unrotated(page))) {
        const QList<uint> codes = word->text().toUcs4();
        const qsizetype before = chars.size();
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QRectF box = word->charBoundingBox(int(i));
            appendChar(chars, codes[i], box.isNull() ? word->boundingBox() : box);
        }
        if (chars.size() > before && word->hasSpaceAfter())
            chars.last().endsWordWithSpace = true;
    }
    return chars;
}

QString lineText(QList<PdfChar> line, double xTol)
{
    std::sort(line.begin(), line.end(),
              [](const PdfChar &a, const PdfChar &b) { return a.x0 != b.x0 ? a.x0 < b.x0 : a.seq < b.seq; });
    QString text;
    const PdfChar *previous = nullptr;
    bool spacePending = false;
    for (const PdfChar &c : line) {
        if (engine::isWhiteSpace(c.text)) {
            spacePending = true;
            continue;
        }
        const double gap = previous ? c.x0 - previous->x1 : 0.0;
        if (previous
            && (spacePending || gap > xTol
                || (previous->endsWordWithSpace && gap > spaceShareOfHeight * previous->height)))
            text.append(u' ');
        text.append(QString::fromUcs4(&c.text, 1));
        previous = &c;
        spacePending = false;
    }
    return engine::trimmed(text);
}

QStringList readLines(const QByteArray &bytes, double yTol, double xTol)
{
    const std::unique_ptr<Poppler::Document> document = openPdf(bytes);
    QStringList lines;
    for (int index = 0; index < document->numPages(); ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page)
            continue;
        QList<PdfChar> chars = pageChars(*page);
        std::sort(chars.begin(), chars.end(),
                  [](const PdfChar &a, const PdfChar &b) { return a.y != b.y ? a.y < b.y : a.seq < b.seq; });
        qsizetype start = 0;
        for (qsizetype i = 1; i <= chars.size(); ++i) {
            if (i < chars.size() && chars[i].y <= chars[i - 1].y + yTol)
                continue;
            QString line = lineText(chars.sliced(start, i - start), xTol);
            if (!line.isEmpty())
                lines.append(std::move(line));
            start = i;
        }
    }
    return lines;
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

QList<QByteArray> renderPages(const QByteArray &bytes)
{
    const std::unique_ptr<Poppler::Document> document = openPdf(bytes);
    QList<QByteArray> pictures;
    for (int index = 0; index < document->numPages() && index < maxPictures; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        const QSizeF size = page ? page->pageSizeF() : QSizeF();
        if (!(size.width() > 0 && size.height() > 0))
            continue;
        const double scale = pictureSide / std::max(size.width(), size.height());
        const int width = std::max(1, int(std::lround(size.width() * scale)));
        const int height = std::max(1, int(std::lround(size.height() * scale)));
        const QImage image = page->renderToImage(72.0 * scale, 72.0 * scale, 0, 0, width, height);
        if (!image.isNull())
            pictures.append(jpeg(image));
    }
    return pictures;
}

}  // namespace

QCoro::Task<QStringList> pdfLines(QByteArray bytes, double yTol, double xTol)
{
    QCoro::Task<QStringList> reading =
        platform::inBackground([bytes, yTol, xTol] { return readLines(bytes, yTol, xTol); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<QByteArray>> pdfImages(QByteArray bytes)
{
    QCoro::Task<QList<QByteArray>> rendering = platform::inBackground([bytes] { return renderPages(bytes); });
    co_return co_await std::move(rendering);
}

}  // namespace mail

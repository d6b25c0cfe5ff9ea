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
#include <map>
#include <memory>
#include <mutex>

namespace mail {

namespace {

constexpr int maxPictures = 5;
constexpr double pictureSide = 1600.0;

// Two characters further apart than this share of their box's height are two
// words, as pdftotext parts them at a tenth of the font size. Poppler leaves
// the space characters out, so the gap is all there is. Its box spans the
// font's ascent to its descent, 0.8 (the standard fonts) to 1.33 (what office
// programs embed) times the font size, so the limit lies between 0.08 and 0.13
// of the font size: above what kerning leaves between letters, below the
// narrowest word space (a fifth of the size in condensed Calibri).
constexpr double wordGapOfHeight = 0.1;

// Where the baseline lies in a character's box, from its top: the ascent's
// share of ascent and descent, 0.73 to 0.8 in common fonts.
constexpr double baselineOfHeight = 0.75;

// One positioned character; y grows downwards from the top of the page.
struct PdfChar {
    char32_t text;
    double x0;
    double x1;
    double y;  // the top of its box
    qsizetype seq;
    double height;
    qsizetype word;  // the Poppler word it belongs to

    double baseline() const { return y + baselineOfHeight * height; }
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
void appendChar(QList<PdfChar> &chars, char32_t code, const QRectF &box, qsizetype word)
{
    if (isSkipped(code) || (code == u' ' && box.width() <= 0))
        return;
    QList<uint> parts{code};
    if (code >= 0xFB00 && code <= 0xFB06)
        parts = QString::fromUcs4(&code, 1).normalized(QString::NormalizationForm_KD).toUcs4();
    const double share = box.width() / double(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const double left = box.left() + share * double(i);
        chars.append({parts[i], left, left + share, box.top(), chars.size(), box.height(), word});
    }
}

// The characters of the page as Poppler reads it turned by `turn` on top of
// its own /Rotate.
QList<PdfChar> pageChars(const Poppler::Page &page, Poppler::Page::Rotation turn)
{
    QList<PdfChar> chars;
    qsizetype word = 0;
    for (const std::unique_ptr<Poppler::TextBox> &box : page.textList(turn)) {
        const QList<uint> codes = box->text().toUcs4();
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QRectF charBox = box->charBoundingBox(int(i));
            appendChar(chars, codes[i], charBox.isNull() ? box->boundingBox() : charBox, word);
        }
        ++word;
    }
    return chars;
}

// The turn that makes the page's text run left to right. A page shows as its
// /Rotate says, and under it the text may run any way: a scanner's landscape
// page is drawn turned and shown upright, a page turned by a viewer is not.
// The way the letters of words advance tells.
Poppler::Page::Rotation readingTurn(const QList<PdfChar> &chars)
{
    double right = 0;
    double down = 0;
    for (qsizetype i = 1; i < chars.size(); ++i) {
        if (chars[i].word != chars[i - 1].word)
            continue;
        right += (chars[i].x0 + chars[i].x1 - chars[i - 1].x0 - chars[i - 1].x1) / 2;
        down += chars[i].y - chars[i - 1].y;
    }
    if (std::abs(right) >= std::abs(down))
        return right >= 0 ? Poppler::Page::Rotate0 : Poppler::Page::Rotate180;
    return down > 0 ? Poppler::Page::Rotate270 : Poppler::Page::Rotate90;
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
        if (previous) {
            const double wordGap = std::min(xTol, wordGapOfHeight * std::min(c.height, previous->height));
            if (spacePending || c.x0 - previous->x1 > wordGap)
                text.append(u' ');
        }
        text.append(QString::fromUcs4(&c.text, 1));
        previous = &c;
        spacePending = false;
    }
    return engine::trimmed(text);
}

// Whether a character, next after `previous` down the page, still stands on
// its line: level with it at the baseline, as a larger amount stands beside its
// label, or at the top, as table cells hang their texts. For characters of one
// size both steps are the same.
bool onTheSameLine(const PdfChar &previous, const PdfChar &next, double yTol)
{
    return next.baseline() <= previous.baseline() + yTol || next.y <= previous.y + yTol;
}

// The stretches across the page that the higher characters of a line cover.
// A character under one of them stands on the next line down, however the
// steps chain it on: else a label of two lines beside a larger amount between
// them would be read as one line, letters interleaved.
class CoveredSpans {
public:
    void clear() { m_spans.clear(); }

    void add(double left, double right)
    {
        auto next = m_spans.upper_bound(left);
        if (next != m_spans.begin() && std::prev(next)->second >= left)
            next = std::prev(next);
        while (next != m_spans.end() && next->first <= right) {
            left = std::min(left, next->first);
            right = std::max(right, next->second);
            next = m_spans.erase(next);
        }
        m_spans.emplace(left, right);
    }

    bool overlaps(double left, double right) const
    {
        auto after = m_spans.lower_bound(right);
        return after != m_spans.begin() && std::prev(after)->second > left;
    }

private:
    std::map<double, double> m_spans;  // left to right, apart from each other
};

// The page's characters as its lines, top to bottom.
QStringList pageLines(QList<PdfChar> chars, double yTol, double xTol)
{
    std::sort(chars.begin(), chars.end(), [](const PdfChar &a, const PdfChar &b) {
        return a.baseline() != b.baseline() ? a.baseline() < b.baseline() : a.seq < b.seq;
    });
    QStringList lines;
    CoveredSpans covered;
    qsizetype start = 0;
    qsizetype higher = 0;  // the line's characters before it are in `covered`
    for (qsizetype i = 1; i <= chars.size(); ++i) {
        if (i < chars.size()) {
            const PdfChar &next = chars[i];
            for (; higher < i && chars[higher].baseline() < next.baseline() - yTol; ++higher)
                covered.add(chars[higher].x0, chars[higher].x1);
            if (onTheSameLine(chars[i - 1], next, yTol) && !covered.overlaps(next.x0, next.x1))
                continue;
        }
        QString line = lineText(chars.sliced(start, i - start), xTol);
        if (!line.isEmpty())
            lines.append(std::move(line));
        start = higher = i;
        covered.clear();
    }
    return lines;
}

PdfText readLines(const QByteArray &bytes, double yTol, double xTol)
{
    const std::unique_ptr<Poppler::Document> document = openPdf(bytes);
    PdfText text;
    text.pageCount = document->numPages();
    text.pagesRead = std::min(text.pageCount, maxPdfPages);
    for (int index = 0; index < text.pagesRead; ++index) {
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page)
            continue;
        QList<PdfChar> chars = pageChars(*page, Poppler::Page::Rotate0);
        if (const Poppler::Page::Rotation turn = readingTurn(chars); turn != Poppler::Page::Rotate0)
            chars = pageChars(*page, turn);
        text.lines += pageLines(std::move(chars), yTol, xTol);
    }
    return text;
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

QCoro::Task<PdfText> pdfLines(QByteArray bytes, double yTol, double xTol)
{
    QCoro::Task<PdfText> reading = platform::inBackground([bytes, yTol, xTol] { return readLines(bytes, yTol, xTol); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<QByteArray>> pdfImages(QByteArray bytes)
{
    QCoro::Task<QList<QByteArray>> rendering = platform::inBackground([bytes] { return renderPages(bytes); });
    co_return co_await std::move(rendering);
}

}  // namespace mail

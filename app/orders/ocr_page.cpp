/*
 * Prepares a page picture for text reading: decoded upright, shrunk, turned grey, then stretched
 * and sharpened in place and encoded as JPEG. Stretching comes before sharpening, so the
 * sharpening threshold applies to the stretched values. cleanForOcr runs the whole chain in the
 * background.
 */
#include "app/orders/ocr_page.h"

#include "app/orders/images.h"
#include "platform/background_work.h"
#include "platform/errors.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace app {

namespace {

QImage greyOf(const QImage &image)
{
    // In this format each pixel is one QRgb, which the cast of the scan line below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QImage grey(rgb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = grey.scanLine(y);
        // The weights add up to 1 and the cast drops the fraction: pure red gives 76.245, stored
        // as 76.
        for (int x = 0; x < rgb.width(); ++x)
            out[x] = uchar(0.299 * qRed(in[x]) + 0.587 * qGreen(in[x]) + 0.114 * qBlue(in[x]));
    }
    return grey;
}

// Spreads the grey values between the darkest and the lightest percent over the
// whole range; an almost uniform page is left as it is.
void stretchContrast(QImage &grey)
{
    std::array<qint64, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    // One percent of the pixels: a page of 1600 x 1200 may leave 19200 of them beyond each end.
    const qint64 cut = std::llround(double(grey.width()) * grey.height() * 0.01);
    int lo = 255;
    // The first value where the running count passes the cut becomes lo. On a nearly all-white
    // page none does, so lo stays 255 and the range check below leaves the page alone.
    for (qint64 v = 0, below = 0; v <= 254; ++v) {
        below += histogram[v];
        if (below > cut) {
            lo = int(v);
            break;
        }
    }
    int hi = 0;
    for (qint64 v = 255, above = 0; v >= 1; --v) {
        above += histogram[v];
        if (above > cut) {
            hi = int(v);
            break;
        }
    }
    // This also keeps the divisor below above zero.
    if (hi - lo <= 10)
        return;
    for (int y = 0; y < grey.height(); ++y) {
        uchar *row = grey.scanLine(y);
        // With lo 40 and hi 200, a value of 120 becomes 127, and 20 falls below zero and is
        // clamped to 0.
        for (int x = 0; x < grey.width(); ++x)
            row[x] = uchar(std::clamp((row[x] - lo) * 255 / (hi - lo), 0, 255));
    }
}

// Unsharp masking over a five-tap Gaussian blur (sigma 4/3), edges repeated;
// differences under 3 are left alone so that paper grain is not sharpened.
void sharpen(QImage &grey)
{
    const double sigma = 4.0 / 3.0;
    std::array<double, 5> weights{};
    double sum = 0;
    // Divided by their sum, the weights are about 0.10, 0.24, 0.32, 0.24 and 0.10, so an even area
    // keeps its value.
    for (int i = -2; i <= 2; ++i)
        sum += weights[i + 2] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double &weight : weights)
        weight /= sum;
    const int width = grey.width();
    const int height = grey.height();
    // The blur runs in two passes, rows here and columns below. Doubles avoid rounding between
    // them.
    std::vector<double> across(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            double value = 0;
            for (int i = -2; i <= 2; ++i)
                value += weights[i + 2] * row[std::clamp(x + i, 0, width - 1)];
            across[size_t(y) * width + x] = value;
        }
    }
    const QImage original = grey.copy();
    for (int y = 0; y < height; ++y) {
        const uchar *in = original.constScanLine(y);
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            double blurred = 0;
            for (int i = -2; i <= 2; ++i)
                blurred += weights[i + 2] * across[size_t(std::clamp(y + i, 0, height - 1)) * width + x];
            const double difference = in[x] - blurred;
            // A value of 100 over a blur of 110 becomes 92; 250 over 230 would be 266 and is
            // clamped to 255.
            if (std::abs(difference) >= 3)
                out[x] = uchar(std::clamp<long>(std::lround(in[x] + 0.8 * difference), 0, 255));
        }
    }
}

}  // namespace

QByteArray cleanedPage(const QByteArray &bytes)
{
    QImage upright;
    try {
        upright = uprightImage(bytes);
    } catch (const platform::AppError &) {
        // Only a failed decode ends here; an encoding error from jpegBytes still reaches the
        // caller.
        return bytes;
    }
    // Nearest-neighbour picks the same pixels before the grey conversion as after it.
    QImage grey = greyOf(fittedInto(upright, ocrPageBound, Qt::FastTransformation));
    stretchContrast(grey);
    sharpen(grey);
    return jpegBytes(grey, photoQuality);
}

QCoro::Task<QByteArray> cleanForOcr(QByteArray bytes)
{
    auto cleaning = platform::inBackground([bytes = std::move(bytes)] { return cleanedPage(bytes); });
    co_return co_await std::move(cleaning);
}

}  // namespace app

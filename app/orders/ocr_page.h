#pragma once

#include <QByteArray>
#include <QCoroTask>

namespace app {

// The longer side of a page given to the local model at most.
inline constexpr int ocrPageBound = 1600;

// A page image made easier for the local model to read: upright, grey, at most
// ocrPageBound on its longer side (nearest-neighbour), its contrast stretched
// unless it is almost uniform, sharpened, as JPEG. Bytes that are no image
// come back unchanged. Pure, so it runs in a background worker.
QByteArray cleanedPage(const QByteArray &bytes);

// cleanedPage in a short-lived background worker.
QCoro::Task<QByteArray> cleanForOcr(QByteArray bytes);

}  // namespace app

#pragma once

#include <QByteArray>

namespace app {

// The longer side of a stored logo at most.
inline constexpr int logoBound = 800;

// The image upright by its EXIF orientation, scaled down to fit 800 × 800 when
// larger, as PNG. Throws AppError when the bytes are no readable image. Pure, so
// it runs in a background worker on a copy of the bytes.
QByteArray prepareLogo(const QByteArray &bytes);

}  // namespace app

#pragma once

// The company's logo as the shells show it.
#include <QByteArray>
#include <QPixmap>

#include <optional>

namespace ui {

// The stored logo, else the product image of the assets.
QPixmap logoOrProduct(const std::optional<QByteArray> &stored);

// The picture fitted into a white square of the side with rounded corners.
QPixmap roundedSquare(const QPixmap &picture, int side, qreal devicePixelRatio);

}  // namespace ui

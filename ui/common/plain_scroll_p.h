#pragma once

// A vertical scroll over the colour beneath it, without a frame.
#include <QScrollArea>

namespace ui {

QScrollArea *plainScroll(QWidget *content, QWidget *parent);

}  // namespace ui

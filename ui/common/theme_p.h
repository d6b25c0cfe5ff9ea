#pragma once

#include "ui/common/theme.h"

namespace ui {

// A palette is dark when its window colour is.
Brightness brightnessOf(const QPalette &palette);

}  // namespace ui

#pragma once

#include <QLayout>

namespace ui {

// Empties a layout whose rows are built anew; its widgets leave the screen at once.
void clearLayout(QLayout *layout);

}  // namespace ui

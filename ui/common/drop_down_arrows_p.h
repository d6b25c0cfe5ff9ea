#pragma once

// The arrows of drop-downs. A style sheet draws a drop-down's button bevelled,
// or no arrow at all once the button is styled, unless the arrow is an image
// it can name: so each arrow is painted once a run, in its colour, into a
// temporary folder that is removed when the program ends.
#include <QColor>
#include <QSize>
#include <QString>

namespace ui {

inline constexpr QSize dropDownArrowSize{10, 5};

// The path of the arrow in the colour, for a style sheet's url();
// sharp on screens of up to three times the density.
QString dropDownArrow(const QColor &colour);

}  // namespace ui

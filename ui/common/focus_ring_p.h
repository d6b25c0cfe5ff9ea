#pragma once

// The mark of the keyboard focus on the desktop, drawn over whichever control
// has it: a ring in the theme's primary colour along the control's edge, and
// on a filled button, whose face is that colour, a ring of the colour of its
// text inside its edge. Fields draw their own focused border and keep it; so
// do check boxes and radio buttons around their labels. Touch screens have no
// keyboard to follow.
class QWidget;

namespace ui {

// Once for the application; the ring follows the focus from then on.
void installFocusRing();

// The widget that draws the ring over the control, none while the control
// has no ring (for tests).
QWidget *focusRingOf(const QWidget *control);

}  // namespace ui

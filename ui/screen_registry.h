#pragma once

// The registry that wires every screen: it puts each screen that a slot of
// ui/common/screen_slots.h reaches into its slot.
namespace ui {

// The application's entry calls it at start, the screen tests before each test.
void fillScreenSlots();

}  // namespace ui

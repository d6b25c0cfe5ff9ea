/*
 * Holds the one shared instance, built on the first call.
 */
#include "ui/common/screen_slots.h"

namespace ui {

ScreenSlots &screenSlots()
{
    static ScreenSlots shared;
    return shared;
}

}  // namespace ui

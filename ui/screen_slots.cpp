#include "ui/screen_slots.h"

#include "ui/customer_history_page.h"

namespace ui {

ScreenSlots &screenSlots()
{
    static ScreenSlots shared{.customerHistory = &CustomerPage::open};
    return shared;
}

}  // namespace ui

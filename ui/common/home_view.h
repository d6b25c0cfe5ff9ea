#pragma once

namespace ui {

// What the home page shows.
enum class HomeView { splash, desktop, tablet, phone };

}  // namespace ui

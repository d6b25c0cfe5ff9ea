#pragma once

// The numbers of days of mail a clerk may choose, wherever days are chosen.
#include <array>

namespace ui {

inline constexpr std::array<int, 10> dayChoices{1, 2, 3, 5, 7, 10, 14, 21, 30, 60};

}  // namespace ui

#pragma once

// One order line as a card of the touch layouts: its count in a box at the
// left, the product and its numbers at the right; a tap anywhere opens it.
#include "engine/row.h"
#include "ui/common/tap_frame.h"

namespace ui {

class RowCard final : public TapFrame {
    Q_OBJECT

public:
    // The trailing part, when there is one, shows under the card's texts.
    RowCard(const engine::Row &row, QWidget *trailing, QWidget *parent = nullptr);
};

}  // namespace ui

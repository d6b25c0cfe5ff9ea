#pragma once

// Carries out a planned save through the state: the secrets in their order,
// then the settings with or without rebuilding the mail sources.
#include "ui/settings/settings_draft.h"

#include <QCoroTask>

namespace app {
class AppState;
}

namespace ui {

// The state must outlive the save; a failure passes on, with what was written
// before it kept.
QCoro::Task<> carryOut(app::AppState &state, SavePlan plan);

}  // namespace ui

/*
 * Keeps the installing flag, the fraction and the error text in step with each other.
 */
#include "ui/settings/update_dialog_state.h"

#include <algorithm>

namespace ui {

void UpdateDialogState::begin()
{
    m_installing = true;
    m_progress.reset();
    m_error.clear();
}

void UpdateDialogState::progressed(double fraction)
{
    // Keeps odd reports within the bar: 1.2 becomes 1.0.
    m_progress = std::clamp(fraction, 0.0, 1.0);
}

void UpdateDialogState::failed(QString message)
{
    m_installing = false;
    m_progress.reset();
    m_error = std::move(message);
}

}  // namespace ui

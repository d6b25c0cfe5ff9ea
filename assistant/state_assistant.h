#pragma once

#include "assistant/assistant_state.h"

#include <functional>
#include <memory>

namespace app {
class AppState;
}

namespace ai {

class CloudAi;
class LocalAi;

// How a screen shows an entry that the assistant opened as the open order.
using ShowOpened = std::function<void(mail::MailHeader entry, std::shared_ptr<app::Order> order)>;

// The application state as the assistant reaches it. The state must outlive
// the screen that made it; work that ends after the state went does nothing.
std::unique_ptr<AssistantState> assistantStateOf(app::AppState &state, ShowOpened show);

// Requests through the program's AI clients.
std::shared_ptr<AssistantTransport> clientTransport(std::shared_ptr<CloudAi> cloud, std::shared_ptr<LocalAi> local);

}  // namespace ai

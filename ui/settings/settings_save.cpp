/*
 * Turns each planned secret into the matching call on the state and waits for one before starting
 * the next.
 */
#include "ui/settings/settings_save.h"

#include "app/app_state.h"

namespace ui {

namespace {

QCoro::Task<> storeSecret(app::AppState &state, SecretCall call)
{
    switch (call.kind) {
    case SecretCall::Kind::imapPassword:
        return state.setImapPassword(call.value);
    case SecretCall::Kind::imap2Password:
        return state.setImap2Password(call.value);
    case SecretCall::Kind::relayKey:
        return state.setRelayKey(call.value);
    case SecretCall::Kind::aiKey:
        return state.setAiKey(call.provider, call.value);
    case SecretCall::Kind::pylonPassword:
        return state.setPylonPassword(call.value);
    }
    // Reaching this point is undefined behaviour, so a new kind needs its own case above.
    Q_UNREACHABLE();
}

}  // namespace

QCoro::Task<> carryOut(app::AppState &state, SavePlan plan)
{
    for (const SecretCall &call : plan.secrets) {
        auto storing = storeSecret(state, call);
        // An exception here leaves the loop, and neither the remaining secrets nor the settings
        // are written.
        co_await std::move(storing);
    }
    auto saving = state.saveSettings(std::move(plan.settings), plan.reconnect);
    co_await std::move(saving);
}

}  // namespace ui

#pragma once

#include "app/account/account_client.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace app {

// Signs in with Google in the default browser: authorization code with PKCE,
// the redirect received on 127.0.0.1:3457 (a second sign-in while one waits
// fails at once), then the code exchanged for a session. Every failure of its
// own, the time-outs included, is an AccountError.
QCoro::Task<AccountSession> signInWithGoogle(std::shared_ptr<KolvAccountClient> client,
                                             std::chrono::milliseconds wait = std::chrono::seconds(300));

// Brings the program's main window to the foreground: the browser has the focus
// when the sign-in returns. Never fails; nothing happens outside Windows.
void bringAppToFront();

}  // namespace app

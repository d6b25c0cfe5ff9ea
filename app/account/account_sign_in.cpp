#include "app/account/account_sign_in.h"

#include "app/storage/translation.h"
#include "platform/child_process.h"
#include "platform/loopback_listener.h"
#include "platform/system_kind.h"

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#endif

namespace app {

namespace {

void openInBrowser(const QUrl &address)
{
    const QString text = address.toString(QUrl::FullyEncoded);
    if (platform::onWindows())
        platform::startDetached(
            {QStringLiteral("rundll32"), {QStringLiteral("url.dll,FileProtocolHandler"), text}, {}});
    else
        platform::startDetached({QStringLiteral("xdg-open"), {text}, {}});
}

QByteArray answerPage(bool signedIn)
{
    const QString text = signedIn ? i18n::tr(QStringLiteral(
                             "Η σύνδεση ολοκληρώθηκε. Το Brevanto άνοιξε· μπορείτε να κλείσετε αυτή την καρτέλα."))
                                  : i18n::tr(QStringLiteral("Η σύνδεση με Google δεν ολοκληρώθηκε."));
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"></head>"
                          "<body style=\"font-family:sans-serif;display:grid;place-items:center;height:100vh\">"
                          "<p>%1</p></body></html>")
        .arg(text.toHtmlEscaped())
        .toUtf8();
}

}  // namespace

QCoro::Task<AccountSession> signInWithGoogle(std::shared_ptr<KolvAccountClient> client, std::chrono::milliseconds wait)
{
    // Closed whatever the outcome, dropping any connection still open.
    platform::LoopbackListener listener;
    try {
        listener.listen(googleCallbackPort);
    } catch (const platform::TransportError &) {
        throw platform::AccountError(QStringLiteral(
            "Μια άλλη σύνδεση με Google είναι ήδη σε εξέλιξη (π.χ. στο Vistrel). Ολοκληρώστε την και δοκιμάστε ξανά."));
    }
    try {
        const QString verifier = newCodeVerifier();
        // As random as the verifier: only the browser sent back by the service knows it.
        const QString state = newCodeVerifier();
        openInBrowser(client->googleAuthorizeUrl(codeChallenge(verifier), state));
        listener.setIdleLimit(wait);
        // The browser asks for its site icon as well, and any page on this
        // computer may call the callback: without the sign-in's state a
        // request is answered 404 and the wait goes on.
        QCoro::Task<platform::LoopbackRequest> waiting =
            listener.waitForRequest([state](const platform::LoopbackRequest &request) {
                return request.path == googleCallbackPath() && request.queryItem(u"state") == state;
            });
        const platform::LoopbackRequest callback = co_await std::move(waiting);
        const QString code = callback.queryItem(u"code");
        listener.answer(200, QByteArrayLiteral("text/html; charset=utf-8"), answerPage(!code.isEmpty()));
        bringAppToFront();
        if (code.isEmpty())
            throw platform::AccountError(QStringLiteral("Η σύνδεση με Google ακυρώθηκε."));
        QCoro::Task<AccountSession> exchanging = client->exchangeCode(code, verifier);
        co_return co_await std::move(exchanging);
    } catch (const platform::TimeoutError &) {
        throw platform::AccountError(QStringLiteral("Έληξε ο χρόνος αναμονής για τη σύνδεση με Google."));
    }
}

#ifdef _WIN32
void bringAppToFront()
{
    const DWORD ownProcess = GetCurrentProcessId();
    HWND window = nullptr;
    // The runner creates exactly one window of its class per process.
    while ((window = FindWindowExW(nullptr, window, L"APP_RUNNER_WIN32_WINDOW", nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == ownProcess)
            break;
    }
    if (!window)
        return;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const DWORD ownThread = GetCurrentThreadId();
    // Windows gives the focus away only to a thread that shares the input of the one holding it.
    const bool attached =
        foregroundThread != 0 && foregroundThread != ownThread && AttachThreadInput(ownThread, foregroundThread, TRUE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    if (attached)
        AttachThreadInput(ownThread, foregroundThread, FALSE);
}
#else
void bringAppToFront()
{}
#endif

}  // namespace app

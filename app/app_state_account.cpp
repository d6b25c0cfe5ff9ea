/*
 * Keeps the account session in memory and in secret storage, renews it when it expires, and runs
 * the sign-in, sign-out, password and deletion steps on top of it. A sign-in gets a session from
 * the client, stores it and then refreshes the account; sign-out and deletion store an empty
 * session and end in the same refresh, which also notifies listeners. Storing a session raises a
 * generation counter, and a renewal under way compares that counter to learn whether its answer
 * still applies. Code that needs a session for a request asks for a valid one and gets an
 * exception when nobody is signed in.
 */
#include "app/account/account_client.h"
#include "app/account/account_sign_in.h"
#include "app/app_state.h"
#include "app/storage/shared_job_p.h"
#include "platform/lifetime_guard.h"

namespace app {

namespace {

// The session is written and read under this one name; a changed name would leave a stored session
// unfound.
QString sessionSecret()
{
    return QStringLiteral("kolv_session");
}

}  // namespace

// Builds a new client when the service address differs from the one the current client was made
// for. Callers keep the returned pointer in a local, so a replacement made while they wait does
// not destroy the client they are using.
std::shared_ptr<KolvAccountClient> AppState::accountClient()
{
    if (!m_accountClient || m_accountClient->service() != m_services.makerService)
        m_accountClient = std::make_shared<KolvAccountClient>(m_services.makerService);
    return m_accountClient;
}

// Memory changes before the write is awaited, so other code sees the new session, or its absence,
// while storage is still busy. An empty session is passed to storage as nullopt.
QCoro::Task<> AppState::keepSession(std::optional<AccountSession> session)
{
    ++m_sessionGeneration;
    m_session = session;
    std::optional<QString> stored = session ? std::optional(session->toJson()) : std::nullopt;
    co_await m_storage.setSecret(sessionSecret(), std::move(stored));
}

QCoro::Task<std::optional<AccountSession>> AppState::renewedSession()
{
    if (!m_session)
        co_return std::nullopt;
    const AccountSession session = *m_session;
    // Taken together with the session copy. If the generation is 4 here and a sign-out raises it
    // to 5 during the request, renewOnce returns the current m_session, which is then empty, and
    // stores nothing.
    const quint64 generation = m_sessionGeneration;
    QCoro::Task<std::optional<AccountSession>> renewing =
        m_renewal->run([this, session, generation] { return renewOnce(session, generation); });
    co_return co_await std::move(renewing);
}

// A renewal spends the refresh token, so only one runs; when the session
// changed while it ran (a sign-out, another sign-in) its answer is dropped.
QCoro::Task<std::optional<AccountSession>> AppState::renewOnce(AccountSession session, quint64 generation)
{
    const platform::Guard guard(this);
    const std::shared_ptr<KolvAccountClient> client = accountClient();
    std::optional<AccountSession> renewed;
    std::exception_ptr refusal;
    try {
        QCoro::Task<AccountSession> asking = client->refresh(session);
        renewed = co_await guard(std::move(asking));
    } catch (const SessionRefused &) {
        // Held for later because a catch handler cannot co_await, and the session has to be
        // cleared first. Other exceptions leave the method at once with the session unchanged.
        refusal = std::current_exception();
    }
    // Has to come before keepSession, which would overwrite the newer session. A refusal of the
    // old session is dropped here too.
    if (generation != m_sessionGeneration)
        co_return std::optional<AccountSession>(m_session);
    // After a refusal renewed is still empty, so this clears the session in memory and in storage
    // before the exception goes on.
    co_await guard(keepSession(renewed));
    if (refusal)
        std::rethrow_exception(refusal);
    co_return renewed;
}

QCoro::Task<> AppState::restoreSession()
{
    if (m_session)
        co_return;
    const platform::Guard guard(this);
    const std::optional<QString> stored = co_await guard(m_storage.secret(sessionSecret()));
    // A sign-in may have ended while the secret was read.
    if (!m_session && stored)
        m_session = AccountSession::fromJson(*stored);
}

// A failed renewal ends here and does not reach the caller, unlike in validSession. Listeners are
// notified without a session too, so a sign-out reaches them.
QCoro::Task<> AppState::refreshAccount()
{
    const platform::Guard guard(this);
    co_await guard(restoreSession());
    // A local copy: resetting it after a failed renewal skips the company sync but leaves
    // m_session alone.
    std::optional<AccountSession> session = m_session;
    if (session && session->expired(clock().now())) {
        try {
            QCoro::Task<std::optional<AccountSession>> renewing = renewedSession();
            session = co_await guard(std::move(renewing));
        } catch (const std::exception &) {
            // Refused (the session is gone) or not reached (it stays): the next step tries again.
            session.reset();
        }
    }
    if (session) {
        co_await guard(syncCompanyConfig(*session));
    }
    notify();
}

QCoro::Task<AccountSession> AppState::validSession()
{
    const platform::Guard guard(this);
    const auto signInFirst = [] {
        return platform::AccountError(QStringLiteral("Συνδεθείτε πρώτα με τον λογαριασμό Kolvex."));
    };
    if (!m_session)
        throw signInFirst();
    // A copy: QCoro moves from a member that is co_returned as it is.
    if (!m_session->expired(clock().now()))
        co_return AccountSession(*m_session);
    QCoro::Task<std::optional<AccountSession>> renewing = renewedSession();
    const std::optional<AccountSession> renewed = co_await guard(std::move(renewing));
    // Empty when the user signed out while the renewal ran.
    if (!renewed)
        throw signInFirst();
    co_return *renewed;
}

QCoro::Task<> AppState::beginSession(AccountSession session)
{
    const platform::Guard guard(this);
    // Stored first, because refreshAccount works from m_session and would otherwise look for an
    // older session in storage.
    co_await guard(keepSession(std::move(session)));
    co_await guard(refreshAccount());
}

QCoro::Task<> AppState::signInAccount(QString email, QString password)
{
    const platform::Guard guard(this);
    const std::shared_ptr<KolvAccountClient> client = accountClient();
    AccountSession session = co_await guard(client->signIn(std::move(email), std::move(password)));
    co_await guard(beginSession(std::move(session)));
}

QCoro::Task<> AppState::signInAccountGoogle()
{
    const platform::Guard guard(this);
    AccountSession session = co_await guard(signInWithGoogle(accountClient()));
    co_await guard(beginSession(std::move(session)));
}

QCoro::Task<> AppState::sendPasswordCode(QString email)
{
    const std::shared_ptr<KolvAccountClient> client = accountClient();
    co_await client->sendLoginCode(std::move(email));
}

QCoro::Task<> AppState::resetPasswordWithCode(QString email, QString code, QString newPassword)
{
    const platform::Guard guard(this);
    // Checked before the code is sent for verification, so a short password fails without a
    // request. The size counts UTF-16 units: 11 is refused, 12 passes.
    if (newPassword.size() < 12)
        throw platform::AccountError(QStringLiteral("Ο κωδικός πρέπει να έχει τουλάχιστον 12 χαρακτήρες."));
    const std::shared_ptr<KolvAccountClient> client = accountClient();
    AccountSession session = co_await guard(client->verifyLoginCode(std::move(email), std::move(code)));
    co_await guard(keepSession(session));
    // The code has signed the user in; a password the service refuses leaves it so.
    std::exception_ptr refused;
    // The failure is held until the account has been refreshed for the new session, then thrown on
    // to the caller.
    try {
        QCoro::Task<> setting = client->setPassword(session, std::move(newPassword));
        co_await guard(std::move(setting));
    } catch (const std::exception &) {
        refused = std::current_exception();
    }
    co_await guard(refreshAccount());
    if (refused)
        std::rethrow_exception(refused);
}

QCoro::Task<> AppState::signOutAccount()
{
    const platform::Guard guard(this);
    // Copied before keepSession clears the member, since the service call still needs it. Clearing
    // first means the device is signed out even when that call fails.
    const std::optional<AccountSession> session = m_session;
    const std::shared_ptr<KolvAccountClient> client = accountClient();
    co_await guard(keepSession(std::nullopt));
    if (session) {
        co_await guard(client->signOut(*session));
    }
    co_await guard(refreshAccount());
}

QCoro::Task<> AppState::deleteAccount()
{
    const platform::Guard guard(this);
    const std::shared_ptr<KolvAccountClient> client = accountClient();
    AccountSession session = co_await guard(validSession());
    // The reverse order of a sign-out: the local session goes only after the service has deleted
    // the account, so a failure leaves the user signed in.
    co_await guard(client->deleteAccount(std::move(session)));
    co_await guard(keepSession(std::nullopt));
    co_await guard(refreshAccount());
}

}  // namespace app

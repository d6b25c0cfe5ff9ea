/*
 * Gives account tests a started state that talks to a scripted HTTP peer and keeps its secrets in
 * memory. startWith() puts the secrets in place, builds the state and runs its start-up; after
 * that a test queues answers at the peer and looks at the requests and the stored secrets. The
 * helpers build sessions and replies for one fixed user.
 */
#pragma once

#include "app/account/account_client.h"
#include "app/app_state.h"
#include "app/system/error_text.h"
#include "app/system/maker_service.h"

#include "tests/app/app_state_fixture.h"
#include "tests/app/shown_failure.h"
#include "tests/support/coro.h"
#include "tests/support/http_peer.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

// States whose maker service is a scriptable peer, over secrets the test can see.
class AccountStateTest : public StartedStateTest {
protected:
    app::MakerService peerService(std::chrono::milliseconds limit = std::chrono::seconds(5)) const
    {
        return {m_peer.url(), QByteArrayLiteral("test-client-key"), m_signingKey, limit};
    }

    // A started state; the secrets are there before it starts.
    std::unique_ptr<app::AppState> startWith(QHash<QString, QString> secrets = {})
    {
        auto store = std::make_unique<testsupport::MemorySecretStore>();
        store->secrets = std::move(secrets);
        // Taken before the store is moved into the state, which owns it from then on. The pointer
        // is good only while that state lives, and each new start replaces it.
        m_secrets = store.get();
        auto state = std::make_unique<app::AppState>(
            app::StateServices{.secretStore = std::move(store), .makerService = peerService()});
        testsupport::runTask(state->init());
        return state;
    }

    // The access token is made from the refresh token, so "r1" gives "access-r1". The expiry
    // counts from the real time, even if a state is later given another clock.
    static app::AccountSession session(const QString &refresh, qint64 secondsLeft)
    {
        return {QStringLiteral("eleni@example.gr"), QStringLiteral("access-") + refresh, refresh,
                QDateTime::currentDateTimeUtc().addSecs(secondsLeft)};
    }

    static QByteArray authReply(const QString &access, const QString &refresh, int expiresIn = 3600)
    {
        const nlohmann::ordered_json reply = {{"access_token", access.toStdString()},
                                              {"refresh_token", refresh.toStdString()},
                                              {"expires_in", expiresIn},
                                              {"user", {{"email", "eleni@example.gr"}}}};
        return QByteArray::fromStdString(reply.dump());
    }

    // A 200 answer that comes only after a while.
    static testsupport::PeerAnswer delayed(const QByteArray &body,
                                           std::chrono::milliseconds pause = std::chrono::milliseconds(300))
    {
        // The length is that of the bytes and not of the characters, which matters for Greek text;
        // an empty body gives 0.
        return testsupport::PeerAnswer().wait(pause).send(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body);
    }

    static nlohmann::ordered_json bodyOf(const testsupport::RecordedRequest &request)
    {
        // With exceptions turned off, a body that is not JSON gives a discarded value.
        return nlohmann::ordered_json::parse(request.body.toStdString(), nullptr, false);
    }

    // Needs a state from startWith(); until then m_secrets is null.
    QString storedSession() const { return m_secrets->secrets.value(QStringLiteral("kolv_session")); }

    testsupport::HttpPeer m_peer;
    QByteArray m_signingKey = QByteArray(32, '\x01');
    testsupport::MemorySecretStore *m_secrets = nullptr;
};

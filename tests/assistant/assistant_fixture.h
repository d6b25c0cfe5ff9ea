/*
 * Starts and connects a demo state whose clock stands still and whose cloud and local AI clients
 * share one peer. SetUp does this before each test; the tests then open demo mails, add scan files
 * or build an assistant for a provider. The helpers run each coroutine to its end before they
 * return, so a test reads as a plain sequence of steps.
 */
#pragma once

// The demo state on a Wednesday morning in Athens, its inbox listed then, and
// assistants over it whose requests go to one checking loopback peer.
#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "app/app_state.h"
#include "assistant/assistant.h"
#include "assistant/state_assistant.h"
#include "tests/app/app_state_fixture.h"
#include "tests/assistant/provider_peer.h"
#include "tests/support/fixed_clock.h"

#include <QDir>
#include <QFile>

class AssistantTest : public StartedStateTest {
protected:
    void SetUp() override
    {
        StartedStateTest::SetUp();
        // One address serves as all three cloud hosts and as the local server, so the peer gets
        // the requests whichever provider a test picks.
        const QUrl base = m_peer.http().url(QString());
        ai::LocalServerLimits limits;
        limits.base = base;
        limits.status = std::chrono::milliseconds(500);
        m_state =
            start({.clock = &m_clock,
                   .cloudAi = std::make_shared<ai::CloudAi>(ai::CloudHosts{base, base, base, std::chrono::seconds(10)}),
                   .localAi = std::make_shared<ai::LocalAi>(limits)});
        testsupport::runTask(m_state->connect());
    }

    std::shared_ptr<ai::Assistant> assistant(const QString &provider, const QString &model = QString(),
                                             ai::ShowOpened show = {})
    {
        return std::make_shared<ai::Assistant>(ai::assistantStateOf(*m_state, std::move(show)),
                                               ai::clientTransport(m_state->cloudAi(), m_state->localAi()), provider,
                                               QStringLiteral("test-key"), model);
    }

    // ADD_FAILURE records the missing id but does not stop the test, so the caller goes on with an
    // empty header.
    mail::MailHeader demoMail(const QString &id) const
    {
        for (const mail::MailHeader &header : m_state->allMails())
            if (header.id == id)
                return header;
        ADD_FAILURE() << "no mail " << id.toStdString();
        return {};
    }

    std::shared_ptr<app::Order> openDemo(const QString &id)
    {
        return testsupport::runTask(m_state->open(demoMail(id)));
    }

    // A scan file as a hand-off or a repeat leaves it, listed.
    void addScanFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(path(QStringLiteral("scans")));
        QFile file(path(QStringLiteral("scans/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        testsupport::runTask(m_state->loadScans());
    }

    QList<platform::Json> log() { return testsupport::runTask(m_state->aiLog()); }

    const QTimeZone athens{"Europe/Athens"};
    // Initialised after athens, which it uses. It is declared before m_state, which is given a
    // pointer to it, so the state is destroyed first and the clock is still there while that
    // happens.
    testsupport::FixedClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0), athens), athens};
    std::unique_ptr<app::AppState> m_state;
    ProviderPeer m_peer;
};

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A private Secret Service for one test program: a D-Bus session bus of its own
// (no service activation, so nothing else can start on it) and, on request, a
// gnome-keyring-daemon on it with an unlocked login keyring in a temporary home.
// Both children die with the test program, also when it is killed.
class SecretServiceSession {
public:
    SecretServiceSession();  // starts the bus
    ~SecretServiceSession();

    // The bus address; the test program's own session bus once `useInThisProcess`.
    const QString &address() const { return m_address; }
    void useInThisProcess() const;

    // Starts the keyring (once) and returns once its default collection answers.
    bool startKeyring();

private:
    bool keyringAnswers() const;

    QTemporaryDir m_home;
    QString m_address;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
};

// A test suite whose programs share one private Secret Service bus; each test
// starts the keyring when it needs one.
class SecretServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session = new SecretServiceSession;
        session->useInThisProcess();
    }
    static void TearDownTestSuite()
    {
        delete session;
        session = nullptr;
    }
    static inline SecretServiceSession *session = nullptr;
};

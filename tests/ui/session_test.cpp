#include "ui/session.h"

#include "app/app_state.h"
#include "tests/ui/screen_fixture.h"
#include "ui/root_screen.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

class Gate : public QObject {
    Q_OBJECT

signals:
    void opened();
};

// A secret store that answers only once the test opens the gate, and notes what
// it was asked. Nothing of the store is touched after the wait: it goes with the
// state it belongs to.
class GatedSecrets final : public platform::SecretStore {
public:
    GatedSecrets(Gate &gate, QStringList &asked) : m_gate(gate), m_asked(asked) {}

    QCoro::Task<platform::SecretRead> read(QString name) override
    {
        m_asked.append(name);
        Gate *gate = &m_gate;
        co_await qCoro(gate, &Gate::opened);
        co_return platform::SecretRead{};
    }
    QCoro::Task<bool> write(QString, QString) override { co_return true; }
    QCoro::Task<bool> remove(QString) override { co_return true; }

private:
    Gate &m_gate;
    QStringList &m_asked;
};

using SessionTest = testsupport::StateScreenTest;

}  // namespace

TEST_F(SessionTest, ClosingDuringStartUpTakesTheScreensDownFirstAndStopsTheStartUp)
{
    Gate gate;
    QStringList asked;
    auto body = std::make_unique<QWidget>();
    auto owned = std::make_unique<app::AppState>(std::make_unique<GatedSecrets>(gate, asked));
    const QPointer<app::AppState> state = owned.get();
    new ui::Session(std::move(owned), body.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 5000));
    EXPECT_EQ(asked, QStringList{QStringLiteral("company_settings")});

    bool stateHeldTheScreens = false;
    QObject::connect(body->findChild<ui::Brevanto *>(), &QObject::destroyed,
                     [&] { stateHeldTheScreens = !state.isNull(); });
    body.reset();
    EXPECT_TRUE(stateHeldTheScreens);
    EXPECT_TRUE(state.isNull());

    // The secret arrives for a state that is gone: start-up asks for nothing more.
    emit gate.opened();
    QTest::qWait(200);
    EXPECT_EQ(asked, QStringList{QStringLiteral("company_settings")});
}

#include "session_test.moc"

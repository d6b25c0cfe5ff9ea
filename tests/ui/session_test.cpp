// One run of the application as the entry starts it: the state's start-up and
// the silent update check under way, the root screen over them.
#include "ui/session.h"

#include "app/app_state.h"
#include "app/system/maker_service.h"
#include "platform/system_kind.h"
#include "tests/app/account/company_sealing.h"
#include "tests/app/system/update_signing.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"
#include "ui/order/desk_table_rules.h"
#include "ui/root_screen.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Its signal is what a held-back read waits for. A QObject class declared in a source file needs
// its generated code included at the end of that same file.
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
    // Both arguments are kept by reference, so the gate and the list must outlive the store.
    GatedSecrets(Gate &gate, QStringList &asked) : m_gate(gate), m_asked(asked) {}

    QCoro::Task<platform::SecretRead> read(QString name) override
    {
        // Noted before the wait, so a test can tell from the list that start-up has reached this
        // read and is held there.
        m_asked.append(name);
        // The pointer is copied into the coroutine's own frame, so the resumed read has no need of
        // the store.
        Gate *gate = &m_gate;
        co_await qCoro(gate, &Gate::opened);
        co_return platform::SecretRead{};
    }
    // Only reads are held back: writes and removals report success at once and store nothing.
    QCoro::Task<bool> write(QString, QString) override { co_return true; }
    QCoro::Task<bool> remove(QString) override { co_return true; }

private:
    Gate &m_gate;
    QStringList &m_asked;
};

class SessionTest : public testsupport::StateScreenTest {
protected:
    void TearDown() override
    {
        // Cleared here and not at the end of the test that sets it, so a failed assertion there
        // cannot leave the override on for the next test.
        platform::overrideOnWindows(std::nullopt);
        StateScreenTest::TearDown();
    }

    // Starts a session over the secrets and the services in a window of the
    // desktop's size; the state it runs, which the window's end takes with it.
    app::AppState *startSession(QWidget &window, QHash<QString, QString> secrets, app::StateServices services = {})
    {
        auto store = std::make_unique<testsupport::MemorySecretStore>();
        store->secrets = std::move(secrets);
        // Taken before the store is moved into the services and on into the state. The pointer is
        // valid only as long as that state lives, so the secrets must be read before the session's
        // window goes.
        m_secrets = store.get();
        services.secretStore = std::move(store);
        auto state = std::make_unique<app::AppState>(std::move(services));
        // The session takes ownership of the state below; this plain pointer is what the tests
        // watch it through.
        app::AppState *started = state.get();
        // As the entry lays it into the window's body.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ui::Session(std::move(state), &window));
        window.resize(1280, 800);
        window.show();
        return started;
    }

    // The folders are made first, since opening a file for writing does not create them. A failed
    // open marks the test as failed but leaves only this helper.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gathers the non-empty label texts of every notice dialog under the window, shown or hidden.
    // Button texts are left out, and an empty list means that no notice has any text.
    static QStringList shownNotices(const QWidget &window)
    {
        QStringList texts;
        for (const ui::WindowDialog *dialog :
             window.findChildren<ui::WindowDialog *>(QStringLiteral("configNoticeDialog")))
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts.append(label->text());
        return texts;
    }

    testsupport::MemorySecretStore *m_secrets = nullptr;
};

}  // namespace

TEST_F(SessionTest, ClosingDuringStartUpTakesTheScreensDownFirstAndStopsTheStartUp)
{
    // The gate and the list are declared before the body, so they outlive the state whose store
    // refers to them.
    Gate gate;
    QStringList asked;
    auto body = std::make_unique<QWidget>();
    auto owned =
        std::make_unique<app::AppState>(app::StateServices{.secretStore = std::make_unique<GatedSecrets>(gate, asked)});
    // Taken before the state is moved into the session; it turns null by itself once the state is
    // destroyed.
    const QPointer<app::AppState> state = owned.get();
    new ui::Session(std::move(owned), body.get());
    // From the first name asked, start-up is suspended at the gate, which is the moment the window
    // has to close in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 5000));
    EXPECT_EQ(asked, QStringList{QStringLiteral("company_settings")});

    bool stateHeldTheScreens = false;
    // Runs while the screen is being destroyed. Had the state gone first, the pointer would be
    // null by then and the flag would stay false.
    QObject::connect(body->findChild<ui::Brevanto *>(), &QObject::destroyed,
                     [&] { stateHeldTheScreens = !state.isNull(); });
    body.reset();
    EXPECT_TRUE(stateHeldTheScreens);
    EXPECT_TRUE(state.isNull());

    // The secret arrives for a state that is gone: start-up asks for nothing more.
    emit gate.opened();
    testsupport::quietWindow();
    // A start-up that went on would ask for a further secret and lengthen the list, so the single
    // name shows that it stopped.
    EXPECT_EQ(asked, QStringList{QStringLiteral("company_settings")});
}

// A program made for one company ships its configuration and key among the
// assets; a file dropped for another company is refused and told once.
TEST_F(SessionTest, TheCompanyAssetsAreAppliedAndARefusedDroppedFileIsToldOnce)
{
    const companytest::Json plain = {{"c", "firm-42"}, {"settings", {{"companyName", "Ποτά Άλφα"}}}};
    // The first token becomes the shipped configuration and the second the dropped file, the one
    // that is to be refused.
    const companytest::Sealed sealed =
        companytest::seal({plain}, {QStringLiteral("other:") + QString::fromStdString(plain.dump())});
    QTemporaryDir assets;
    write(assets.filePath(QStringLiteral("assets/company/config.bvconf")), sealed.tokens[0].toUtf8());
    write(assets.filePath(QStringLiteral("assets/company/key.json")),
          QByteArray::fromStdString(companytest::Json{{"k", sealed.key.key.toStdString()}, {"c", "firm-42"}}.dump()));
    // The test's own folder is the one the state's folders were redirected to, so the file lies
    // where a dropped one would.
    write(m_dir.filePath(QStringLiteral("foreign.bvconf")), sealed.tokens[1].toUtf8());
    // The assets leave the source tree for this test; the fixture's set-up points them back for
    // the next one.
    ui::setAssetsFolder(assets.path());
    // As the entry gives them, with the service that signed the files.
    const auto shipped = [&sealed] {
        // Built anew for each session, because the services own a store and are moved into the
        // state.
        return app::StateServices{
            .makerService = {QUrl(QStringLiteral("http://127.0.0.1:9")), "client", sealed.signingKey},
            .companyAssets = ui::assetPath(QStringLiteral("assets/company"))};
    };
    // Carries the secrets from the first run to the second, as a store that outlasts the program
    // would.
    QHash<QString, QString> kept;
    {
        // The inner block ends the first session, window and state together, before the second
        // starts over the same folders.
        QWidget window;
        app::AppState *state = startSession(window, kept, shipped());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state->loading(); }, 20000));
        EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Άλφα"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownNotices(window).isEmpty(); }, 5000));
        // The whole list is compared, so exactly one notice is allowed: its title and its message.
        EXPECT_EQ(shownNotices(window),
                  (QStringList{QStringLiteral("Ρυθμίσεις της εταιρείας"),
                               QStringLiteral("Το αρχείο ρυθμίσεων «foreign.bvconf» δεν εφαρμόστηκε: Το αρχείο "
                                              "ρυθμίσεων είναι για άλλη εταιρεία.")}));
        testsupport::turnEventLoop();
        testsupport::saveScreenshot(window, QStringLiteral("company_file_refused_el_light"));
        // Copied while the window still lives, because the store goes with it.
        kept = m_secrets->secrets;
    }
    QWidget window;
    app::AppState *state = startSession(window, kept, shipped());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->loading(); }, 20000));
    // The root screen tells of a refused file at the state's notice.
    testsupport::settle(*state);
    EXPECT_TRUE(shownNotices(window).isEmpty());
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Άλφα"));
    // The refused file is still in its place, so the second run's silence does not come from its
    // absence.
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("foreign.bvconf"))));
}

TEST_F(SessionTest, TheSilentUpdateCheckRunsAtStart)
{
    testsupport::HttpPeer peer;
    const updatetest::Signed manifests = updatetest::sign({{QStringLiteral("valid"), updatetest::payload()}});
    ASSERT_EQ(manifests.manifests.size(), 1);
    // The answer is queued before the session starts, so it is ready whenever the check asks.
    peer.enqueue(testsupport::PeerAnswer::reply(200, manifests.manifests[0].toUtf8()));
    // Set before the session starts, so that start-up already takes the system for Windows on
    // whatever machine the test runs.
    platform::overrideOnWindows(true);
    QWidget window;
    app::AppState *state = startSession(window, {}, {.updateService = updatetest::service(manifests.publicKey, peer)});
    // Nothing in the test asks for the check; the session's start alone has to bring the update.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->update().has_value(); }, 20000));
    EXPECT_EQ(state->update()->version, QStringLiteral("1.5.0"));
    // One request exactly: the check has not been repeated up to this point.
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.requests()[0].path, QStringLiteral("/updates/brevanto/stable.json"));
}

TEST_F(SessionTest, ClosingTheWindowOverEditsNotPassedOnWaitsForTheClerksWord)
{
    QWidget window;
    app::AppState *state = startSession(window, {});
    // Waits for the mails as well as for the end of loading, since first() needs a list that is
    // not empty.
    ASSERT_TRUE(QTest::qWaitFor([state] { return !state->loading() && !state->allMails().isEmpty(); }, 10000));
    const std::shared_ptr<app::Order> order = testsupport::runTask(state->open(state->allMails().first()));
    ASSERT_FALSE(order->rows.isEmpty());
    state->keptOrders().keep(order);
    // Changed after the order was kept, which leaves it with an edit that has not been passed on.
    order->rows.first().qty = QStringLiteral("7");
    state->keptOrders().shelve(order->header.id);

    // Gives null both when no dialog exists and when it is hidden, so one helper serves to wait
    // for the question and for its end.
    const auto question = [&window]() -> ui::WindowDialog * {
        auto *dialog = window.findChild<ui::WindowDialog *>(QStringLiteral("unsentEditsDialog"));
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    // Takes the Greek label as the key and translates it to the current language, so the same call
    // finds the button in English too. The question must be showing when it is called.
    const auto answer = [&](const QString &greekLabel) {
        for (QPushButton *button : question()->findChildren<QPushButton *>())
            if (button->text() == app::i18n::tr(greekLabel))
                button->click();
    };
    // Asked, and back to the orders: the window stays, the edits with it.
    EXPECT_FALSE(window.close());
    // close() gives false when the window refuses to close, so it must still be visible while the
    // question is on its way.
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }));
    QStringList texts;
    for (const QLabel *label : question()->findChildren<QLabel *>())
        texts << label->text();
    // The question has to name the order concerned, by the same title that deskTitle() gives it.
    EXPECT_TRUE(texts.join(u'\n').contains(ui::deskTitle(*order))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(testsupport::saveScreenshot(window, QStringLiteral("unsent_edits_question_el_light")).isEmpty());
    EXPECT_FALSE(window.close()) << "a second close while asking asks no second time";
    EXPECT_EQ(window.findChildren<ui::WindowDialog *>(QStringLiteral("unsentEditsDialog")).size(), 1);
    answer(QStringLiteral("Πίσω στις παραγγελίες"));
    // The first question must be gone before the next close, or that close would only meet the one
    // still open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() == nullptr; }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(state->keptOrders().edited(order->header.id));

    // Closing without sending, on the clerk's word (asked in English this time).
    testsupport::runTask(state->setLanguage(QStringLiteral("en")));
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }));
    EXPECT_FALSE(testsupport::saveScreenshot(window, QStringLiteral("unsent_edits_question_en_light")).isEmpty());
    answer(QStringLiteral("Κλείσιμο χωρίς αποστολή"));
    // There is no further close() call: the answer itself has to close the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
}

TEST_F(SessionTest, AWindowWhoseEditsHaveLeftClosesAtOnce)
{
    QWidget window;
    app::AppState *state = startSession(window, {});
    ASSERT_TRUE(QTest::qWaitFor([state] { return !state->loading() && !state->allMails().isEmpty(); }, 10000));
    const std::shared_ptr<app::Order> order = testsupport::runTask(state->open(state->allMails().first()));
    state->keptOrders().keep(order);
    order->rows.first().qty = QStringLiteral("7");
    // The edit is the same as in the test above, but here the order is passed on instead of
    // shelved, so nothing is left to ask about.
    state->keptOrders().passedOn(*order);
    // Checked without any wait: the window must accept the close within the call itself.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

#include "session_test.moc"

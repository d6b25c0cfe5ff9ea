/*
 * Follows the inbox of an application state through connecting, listing, counting new entries,
 * reading, marking as opened and choosing the source. Scripted sources stand in for mail servers:
 * a script supplies the answers and delays, and records what the state asked for. startScripted
 * connects once, which already uses up the first answer of the first script, so scripts must be
 * filled before it is called. Tests of overlapping work start several tasks first and await them
 * later, since a task runs as soon as it is created.
 */
#include "app/app_state.h"

#include "app/storage/translation.h"
#include "mail/imap_source.h"
#include "tests/app/app_state_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

using namespace std::chrono_literals;
using testsupport::entry;
using testsupport::idsOf;
using testsupport::runTask;
using testsupport::SourceScript;

namespace {

// States whose account is of the kind "scripted": each connection reads from
// the next script of the test, a source labelled "scripted N".
class InboxTest : public StartedStateTest {
protected:
    // Starts in demo mode, then switches the settings to the scripted kind, and then connects, so
    // that the connection sees the new settings. The returned state has been listed once from
    // "scripted 0".
    std::unique_ptr<app::AppState> startScripted(const std::function<void(app::Settings &)> &change = {})
    {
        const app::SourceMaker scripted = [this] {
            const int number = m_connections++;
            // A test that does not care about the answers may leave its script out; a default one
            // is added when the connection asks for it.
            if (int(scripts.size()) <= number)
                scripts.emplace_back();
            return testsupport::made(std::make_unique<testsupport::ScriptedSource>(
                QStringLiteral("scripted %1").arg(number), scripts.at(number)));
        };
        auto state = start({.sourceMakers = {{QStringLiteral("scripted"), scripted}}});
        changeSettings(*state, [&change](app::Settings &settings) {
            // With demo mode on, the mail kind would be ignored and the demo source used.
            settings.demo = false;
            settings.mailKind = QStringLiteral("scripted");
            // Applied last, so a test can override the values set above.
            if (change)
                change(settings);
        });
        runTask(state->connect());
        return state;
    }

    // Reads the stored document and not the state's memory, so it proves that an opening was
    // saved. A document without ids gives an empty list.
    static QStringList storedReadIds(const app::AppState &state)
    {
        QStringList ids;
        for (const auto &id : state.storage().readJson(QStringLiteral("read")).value("ids", platform::Json::array()))
            ids.append(platform::fromUtf8(id.get<std::string>()));
        return ids;
    }

    // Stable addresses: a source keeps its script by reference.
    std::deque<SourceScript> scripts;

private:
    // Counts connections, the first one in startScripted included, so a second connect() reads
    // from scripts[1].
    int m_connections = 0;
};

// Builds a successful answer; the nullopt is the place of the error text, which the test of a
// failing list fills in by hand.
SourceScript::Answer answer(QList<mail::MailHeader> headers, std::chrono::milliseconds delay = 0ms)
{
    return {std::move(headers), std::nullopt, delay};
}

}  // namespace

TEST_F(InboxTest, TheDemoInboxStartsListedAndReadsItsMailsIntoLines)
{
    const auto state = start();
    // start() returns with the first listing already done, so there is nothing to wait for here.
    EXPECT_FALSE(state->loading());
    EXPECT_EQ(state->source().label(), QStringLiteral("Demo email"));
    EXPECT_EQ(idsOf(state->allMails()),
              (QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m4"),
                           QStringLiteral("m5"), QStringLiteral("m6")}));
    // Six mails are listed but none counts as new, because there was no list before to compare
    // with.
    EXPECT_EQ(state->newCount(), 0);
    EXPECT_TRUE(state->lastRefresh().has_value());
    EXPECT_FALSE(state->inboxError() || state->warning());
    QStringList orders;
    for (const mail::MailHeader &header : state->mails())
        if (state->isOrder(header))
            orders.append(header.id);
    // The newsletter alone is no order; the salesperson's mail is one by the company's domain.
    EXPECT_EQ(orders, (QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"),
                                   QStringLiteral("m5"), QStringLiteral("m6")}));
    const mail::MailRead read = runTask(state->readMail(QStringLiteral("m1")));
    EXPECT_EQ(read.fromEmail, QStringLiteral("orders@kava-paradeigma.gr"));
    ASSERT_EQ(read.lines.size(), 9);
    EXPECT_EQ(read.lines.at(2), QStringLiteral("2 κιβ σιρόπι βανίλια"));
    // The demo customers are found by the addresses they write from.
    ASSERT_TRUE(state->customers());
    for (const mail::MailHeader &header : state->mails()) {
        // The senders of m3 and m4 are no customers. m3 is an order all the same, so the two
        // questions are answered separately.
        const bool customer = header.id != QStringLiteral("m3") && header.id != QStringLiteral("m4");
        EXPECT_EQ(state->customers()->byEmail().contains(header.fromEmail), customer) << header.id.toStdString();
    }
}

TEST_F(InboxTest, AnEntryIsAnOrderByItsKindItsSubjectOrItsSendersSharedDomain)
{
    const auto state = start();
    // Replaces the shared domains the demo came with, so gmail.com is the one entry in the list.
    changeSettings(*state, [](app::Settings &settings) { settings.sharedDomains = {QStringLiteral("gmail.com")}; });
    // The first two rows are decided by the prefix of their id and the next three by words in the
    // subject. Rows 4 and 5 have the same subject, so there the shared gmail.com domain alone
    // makes the difference.
    const struct {
        mail::MailHeader header;
        bool order;
    } cases[] = {
        {entry(QStringLiteral("scan:20260302_101500.jpg")), true},
        {entry(QStringLiteral("m:wa-1"), 0, QStringLiteral("γεια")), true},
        {entry(QStringLiteral("1"), 0, QStringLiteral("Παραγγελία")), true},
        {entry(QStringLiteral("2"), 0, QStringLiteral("RE: order 2045")), true},
        {entry(QStringLiteral("3"), 0, QStringLiteral("συμπλήρωμα για αύριο")), true},
        {entry(QStringLiteral("4"), 0, QStringLiteral("Τιμοκατάλογος"), QStringLiteral("info@kava.test")), false},
        {entry(QStringLiteral("5"), 0, QStringLiteral("Τιμοκατάλογος"), QStringLiteral("kava@gmail.com")), true},
        {entry(QStringLiteral("6"), 0, QString(), QStringLiteral("x@poteia-demo.gr")), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(state->isOrder(c.header), c.order) << c.header.id.toStdString();
}

TEST_F(InboxTest, RefreshesAskedDuringARunShareOneRunAfterItNeverBesideIt)
{
    scripts.emplace_back();
    // The first answer serves the connection, the second the first refresh, and the third the run
    // that the other two refreshes share. The 200 ms keep the first refresh busy while the others
    // are asked for.
    scripts[0].answers = {
        answer({entry(QStringLiteral("1"))}),
        answer({entry(QStringLiteral("2"), 0), entry(QStringLiteral("1"), 5)}, 200ms),
        answer({entry(QStringLiteral("3"), 0), entry(QStringLiteral("2"), 2), entry(QStringLiteral("1"), 5)})};
    const auto state = startScripted();
    auto first = state->refresh();
    // The flag is set before the first wait, so it can be seen without running the event loop.
    EXPECT_TRUE(state->loading());
    auto second = state->refresh();
    auto third = state->refresh();
    // Awaited out of order on purpose: the second refresh has to finish even if nobody has awaited
    // the first yet.
    runTask(std::move(second));
    runTask(std::move(first));
    runTask(std::move(third));
    // One list for the connection, one for the first refresh and one for both later ones; without
    // sharing there would be four.
    EXPECT_EQ(scripts[0].lists, 3);
    EXPECT_EQ(scripts[0].mostListingAtOnce, 1);
    EXPECT_EQ(idsOf(state->mails()), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    // The last run found 3, 2 and 1 against a list of 2 and 1, so one entry is new.
    EXPECT_EQ(state->newCount(), 1);
    EXPECT_FALSE(state->loading());
}

TEST_F(InboxTest, AConnectionDuringARefreshDropsTheOldSourcesLateAnswers)
{
    scripts.resize(2);
    // The empty answer is used up by the connection in startScripted, so "old" belongs to the
    // refresh below and arrives 300 ms late.
    scripts[0].answers = {answer({}), answer({entry(QStringLiteral("old"))}, 300ms)};
    scripts[0].readDelay = 200ms;
    scripts[1].answers = {answer({entry(QStringLiteral("new"))})};
    const auto state = startScripted();
    // All three are under way before the first is awaited: a slow list, a slow read and the change
    // of source that overtakes both.
    auto refreshing = state->refresh();
    auto reading = state->readMail(QStringLiteral("5"));
    auto connecting = state->connect();
    runTask(std::move(connecting));
    runTask(std::move(refreshing));
    // The caller who asked the old source still gets its message, even though the connection has
    // changed meanwhile.
    EXPECT_EQ(runTask(std::move(reading)).subject, QStringLiteral("scripted 0 5"));
    EXPECT_EQ(scripts[0].closes, 1);
    EXPECT_EQ(idsOf(state->mails()), QStringList{QStringLiteral("new")});
    // Against the old account's entries the new one's would all count as new.
    EXPECT_EQ(state->newCount(), 0);
    EXPECT_EQ(state->source().label(), QStringLiteral("scripted 1"));
    EXPECT_FALSE(state->loading());
    // The old read is not the new connection's message 5.
    EXPECT_EQ(runTask(state->readMail(QStringLiteral("5"))).subject, QStringLiteral("scripted 1 5"));
    // The new source is listed by its own connection alone; the overtaken refresh is not repeated
    // on it.
    EXPECT_EQ(scripts[1].lists, 1);
    EXPECT_EQ(scripts[0].mostListingAtOnce, 1);
}

TEST_F(InboxTest, WhileTheOldSourceClosesTheNewOneServes)
{
    scripts.resize(2);
    // Keeps the old source closing long enough for the read below to come in between.
    scripts[0].closeDelay = 200ms;
    const auto state = startScripted();
    auto connecting = state->connect();
    EXPECT_EQ(runTask(state->readMail(QStringLiteral("5"))).subject, QStringLiteral("scripted 1 5"));
    EXPECT_EQ(scripts[1].lists, 0);  // listed only once the old one has closed
    runTask(std::move(connecting));
    EXPECT_EQ(scripts[1].lists, 1);
    // The read went to the new source although the old one had not finished closing.
    EXPECT_TRUE(scripts[0].reads.isEmpty());
}

TEST_F(InboxTest, AMessageIsReadOncePerConnection)
{
    const auto state = startScripted();
    runTask(state->readMail(QStringLiteral("5")));
    runTask(state->readMail(QStringLiteral("5")));
    // Two reads by the state but one at the source: the second was answered from what the first
    // had brought.
    EXPECT_EQ(scripts[0].reads, QStringList{QStringLiteral("5")});
    // A new connection forgets what was read, as the same id may mean another message there.
    runTask(state->connect());
    runTask(state->readMail(QStringLiteral("5")));
    EXPECT_EQ(scripts[1].reads, QStringList{QStringLiteral("5")});
}

TEST_F(InboxTest, AFailedListKeepsTheEntriesAndNamesTheSource)
{
    scripts.emplace_back();
    // One answer for the connection, one for the good refresh and one that fails. Its second field
    // holds the error text.
    scripts[0].answers = {
        answer({entry(QStringLiteral("1")), entry(QStringLiteral("2"), 3)}),
        answer({entry(QStringLiteral("3")), entry(QStringLiteral("1")), entry(QStringLiteral("2"), 3)}),
        {{}, QStringLiteral("Ο διακομιστής δεν απαντά."), 0ms}};
    const auto state = startScripted();
    runTask(state->refresh());
    // The time of the last good list, to be compared after the failing one.
    const std::optional<QDateTime> listedAt = state->lastRefresh();
    runTask(state->refresh());
    EXPECT_EQ(idsOf(state->mails()), (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    // Still the count of the good refresh, which added 3 to a list of 1 and 2; a failure does not
    // reset it.
    EXPECT_EQ(state->newCount(), 1);
    EXPECT_EQ(state->lastRefresh(), listedAt);
    EXPECT_EQ(state->inboxError(),
              QStringLiteral("Δεν ήταν δυνατή η ανάγνωση των email (scripted 0).\nΟ διακομιστής δεν απαντά."));
    EXPECT_FALSE(state->warning());
    EXPECT_FALSE(state->loading());
    // The text is put together when it is asked for, so the same failure reads in English without
    // another refresh.
    app::i18n::use(u"en");
    EXPECT_TRUE(state->inboxError()->startsWith(QStringLiteral("Could not read the emails (scripted 0).\n")));
    app::i18n::use(u"el");
}

// Only entries new to a list that had entries count.
TEST_F(InboxTest, NewEntriesCountAgainstANonEmptyListBefore)
{
    // Each step gives the listed ids and the expected count. 3 and 4 join 1 and 2, which makes 2;
    // the emptied list gives 0; 5 follows an empty list and gives 0 as well; 6 joins 5 and gives
    // 1.
    const QList<std::pair<QStringList, int>> steps = {
        {{QStringLiteral("1"), QStringLiteral("2")}, 0},
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, 2},
        {{}, 0},
        {{QStringLiteral("5")}, 0},
        {{QStringLiteral("5"), QStringLiteral("6")}, 1},
    };
    scripts.emplace_back();
    for (const auto &[ids, expected] : steps) {
        QList<mail::MailHeader> headers;
        for (const QString &id : ids)
            headers.append(entry(id));
        scripts[0].answers.append(answer(headers));
    }
    scripts[0].answers.append(answer({}));  // repeats once the steps are used up
    const auto state = startScripted();
    // The connection has used up step 0, so the loop starts at step 1 with one refresh for each
    // step.
    EXPECT_EQ(state->newCount(), 0);
    for (qsizetype step = 1; step < steps.size(); ++step) {
        runTask(state->refresh());
        EXPECT_EQ(state->newCount(), steps.at(step).second) << step;
    }
}

TEST_F(InboxTest, AnOpenedEntryIsStoredOnceAndMarkedAtItsServerOnce)
{
    const auto state = startScripted([](app::Settings &settings) { settings.markRead = true; });
    runTask(state->markOpened(QStringLiteral("7")));
    runTask(state->markOpened(QStringLiteral("7")));
    runTask(state->markOpened(QStringLiteral("scan:20260302_101500.jpg")));
    // Opening 7 twice marks it once, and the scan is left out because it does not live on the mail
    // server.
    EXPECT_EQ(scripts[0].marked, QStringList{QStringLiteral("7")});
    // The entry opened last comes first, and the repeated 7 is stored once.
    EXPECT_EQ(storedReadIds(*state), (QStringList{QStringLiteral("scan:20260302_101500.jpg"), QStringLiteral("7")}));
    // A server that refuses the marking does not undo the opening.
    scripts[0].marksFail = true;
    runTask(state->markOpened(QStringLiteral("8")));
    EXPECT_TRUE(state->readIds().contains(QStringLiteral("8")));
    // With the setting off, 9 is opened here but not marked at the server.
    changeSettings(*state, [](app::Settings &settings) { settings.markRead = false; });
    runTask(state->markOpened(QStringLiteral("9")));
    // The script records attempts, so 8 is listed although its marking was refused; 9 is missing
    // because none was made.
    EXPECT_EQ(scripts[0].marked, (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
}

TEST_F(InboxTest, TheStoredOpenedIdsAreTheNewest3000)
{
    {
        const auto state = start();
        platform::Json ids = platform::Json::array();
        // Stored newest first, from id3000 down to id1, which fills the list to its limit.
        for (int i = 3000; i >= 1; --i)
            ids.push_back("id" + std::to_string(i));
        // Written past this state, which ends with the block; the next start reads the list.
        runTask(storageOf(*state).writeJson(QStringLiteral("read"), {{"ids", ids}}));
    }
    // Each start opens one more; the oldest still stored is the one dropped.
    for (const int opened : {3001, 3002}) {
        const auto state = start();
        runTask(state->markOpened(QStringLiteral("id%1").arg(opened)));
        const QStringList stored = storedReadIds(*state);
        ASSERT_EQ(stored.size(), 3000);
        EXPECT_EQ(stored.first(), QStringLiteral("id%1").arg(opened));
        // Opening 3001 leaves 3001 down to 2, and opening 3002 leaves 3002 down to 3: 3000 ids
        // both times.
        EXPECT_EQ(stored.last(), QStringLiteral("id%1").arg(opened - 2999));
    }
}

TEST_F(InboxTest, TheSettingsDecideTheSourceAndItsExtras)
{
    QStringList opened;
    const auto state = start({.imapOpener = [&opened](QString host, quint16 port, QString user, QString password,
                                                      QString folder, const platform::Clock &clock) {
        // Records the account details as the state passed them, before the host is replaced below.
        opened.append(QStringList{host, QString::number(port), user, password, folder}.join(u'|'));
        // The empty host makes the source fail for missing details instead of reaching out to the
        // network; the warning checked below relies on that.
        return mail::createImap(QString(), port, user, password, folder, clock);
    }});
    runTask(state->setImap2Password(QStringLiteral("πάσο-2")));
    runTask(storageOf(*state).setSecret(QStringLiteral("relay_key"), QStringLiteral("κλειδί")));
    // Changes a copy of the current settings, so what earlier steps have set stays in force unless
    // a step overrides it.
    const auto save = [&state](const std::function<void(app::Settings &)> &change, bool reconnect = true) {
        app::Settings settings = state->settings();
        change(settings);
        runTask(state->saveSettings(std::move(settings), reconnect));
    };
    // Demo mode adds no extras, whatever the settings say.
    save([](app::Settings &settings) {
        settings.mail2 = true;
        settings.mail2User = QStringLiteral("deutero@kava.test");
        settings.mail2Host = QStringLiteral("imap.kava.test");
        // Nothing listens there: the relay fails at once, without leaving this computer.
        settings.relayUrl = QStringLiteral("http://127.0.0.1:9");
    });
    EXPECT_EQ(state->source().label(), QStringLiteral("Demo email"));
    // The second account was not even opened, so the demo leaves the extras out instead of hiding
    // them.
    EXPECT_TRUE(opened.isEmpty());

    // The second account and the relay are still in the settings from the step before; ending the
    // demo is enough to bring them in.
    save([](app::Settings &settings) {
        settings.demo = false;
        settings.mailKind = QStringLiteral("none");
    });
    EXPECT_EQ(state->source().label(),
              QStringLiteral("Χωρίς λογαριασμό email  +  deutero@kava.test · INBOX  +  Viber / WhatsApp"));
    // The port and the folder were not set above, so 993 and INBOX come from the defaults. The
    // password comes from the secret stored earlier.
    EXPECT_EQ(opened, QStringList{QStringLiteral("imap.kava.test|993|deutero@kava.test|πάσο-2|INBOX")});
    // Having no main account is no error. The failures of the two extras go into the warning
    // instead, which names both.
    EXPECT_FALSE(state->inboxError());
    EXPECT_EQ(state->warning(),
              QStringLiteral("Δεν διαβάστηκε: deutero@kava.test · INBOX: Λείπουν τα στοιχεία email (διακομιστής, "
                             "email).; Viber / WhatsApp: Η υπηρεσία Viber/WhatsApp δεν απαντά (internet;)."));
    // The warning follows the language without a new listing, like the inbox error.
    app::i18n::use(u"en");
    EXPECT_EQ(state->warning(),
              QStringLiteral("Not read: deutero@kava.test · INBOX: The e-mail details are missing (server, e-mail).; "
                             "Viber / WhatsApp: The Viber/WhatsApp service does not answer (internet?)."));
    app::i18n::use(u"el");

    // Without a relay key or a second user there are no extras; Microsoft 365
    // without a sign-in says so; saving without reconnecting keeps the source.
    runTask(storageOf(*state).setSecret(QStringLiteral("relay_key"), QString()));
    save([](app::Settings &settings) {
        // mail2 itself stays on; without a user there is still no second account.
        settings.mail2User.clear();
        settings.mailKind = QStringLiteral("microsoft");
    });
    EXPECT_EQ(state->source().label(), QStringLiteral("Microsoft · Εισερχόμενα"));
    EXPECT_EQ(state->inboxError(), QStringLiteral("Δεν ήταν δυνατή η ανάγνωση των email (Microsoft · Εισερχόμενα).\n"
                                                  "Χρειάζεται σύνδεση: Ρυθμίσεις → «Σύνδεση με Microsoft»."));
    // Passes false for reconnect: the new kind is saved, but the source in use stays until the
    // next connection.
    save([](app::Settings &settings) { settings.mailKind = QStringLiteral("none"); }, false);
    EXPECT_EQ(state->source().label(), QStringLiteral("Microsoft · Εισερχόμενα"));
}

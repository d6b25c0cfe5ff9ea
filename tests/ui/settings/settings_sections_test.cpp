// The e-mail, relay, AI and Pylon sections inside the desktop settings dialog.
#include "ui/settings/desktop_settings.h"

#include "ai/cloud_ai.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "tests/ai/cloud_peer.h"
#include "tests/support/cut_texts.h"
#include "tests/support/http_peer.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"
#include "tests/ui/settings/settings_test_support.h"
#include "ui/settings/relay_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::Json;
using testsupport::PeerAnswer;

namespace {

// An answer that comes only after the pause, so that a check is seen running.
PeerAnswer lateJson(const QByteArray &body, std::chrono::milliseconds pause = 600ms)
{
    PeerAnswer answer;
    // The pause stands before the head, so the client has no byte of the reply while the test
    // looks at the running state. Content-Length counts the bytes of the body: 25 for
    // {"data":[{"id":"gpt-5"}]}.
    answer.wait(pause)
        .head(200, {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(body.size())}})
        .send(body);
    return answer;
}

// Opens the real dialog over a plain window and works it by object names. A test calls start()
// with the stored settings, puts in any replaced service, then calls open(): the dialog is built
// from the state as it is at that moment.
class SettingsSectionsTest : public testsupport::StateScreenTest {
protected:
    void TearDown() override
    {
        // The dialog was handed the state, so it is closed while the inherited fixture still has
        // that state up.
        closeDialog();
        StateScreenTest::TearDown();
    }

    void open(const QString &section, QSize size = {1440, 900})
    {
        window.resize(size);
        window.show();
        // The task runs on in the background and is not awaited here. The dialog is found by its
        // name instead, within the 30 seconds that settled() allows.
        platform::runInBackground(ui::showDesktopSettings(&window, state, section));
        EXPECT_TRUE(testsupport::settled([this] { return dialog(); }));
        settle();
    }
    void closeDialog()
    {
        // With no dialog open there is no such button and nothing happens, so TearDown can call
        // this after a test that closed the dialog itself. The wait for it to go matters too: a
        // following open() would otherwise find the old dialog under the same name.
        if (auto *cancel = window.findChild<QPushButton *>(QStringLiteral("settingsCancel"))) {
            cancel->click();
            EXPECT_TRUE(testsupport::settled([this] { return !dialog(); }));
        }
    }
    QWidget *dialog() const { return window.findChild<QWidget *>(QStringLiteral("desktopSettingsDialog")); }
    // The dialog follows what the clerk did: what the click posted, and what
    // that posted in turn, is handled.
    static void settle()
    {
        // A fixed number of turns, not a wait for a condition, so it also serves before checks
        // that something did not change.
        for (int turn = 0; turn < 4; ++turn)
            testsupport::turnEventLoop();
    }
    template <typename T>
    T *find(const QString &name) const
    {
        // A missing name is recorded as a test failure before null comes back. To ask whether
        // something exists at all, use plain findChild, as dialog() does.
        return testsupport::child<T>(&window, name);
    }
    bool shown(const QString &name) const
    {
        // Visibility is judged relative to the window, so a row inside a hidden parent counts as
        // not shown. A misspelt name cannot pass as hidden, because find() has already failed the
        // test.
        QWidget *widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(&window);
    }
    static void choose(QComboBox *box, const QString &value)
    {
        // setCurrentIndex alone does not emit activated, the signal Qt keeps for a user's choice,
        // so it is emitted by hand below. A value that is not in the box ends only this helper:
        // the test that called it goes on with a recorded failure.
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The status line under the control column that holds the text, if shown.
    bool statusShown(const QString &text) const
    {
        // Several labels share this object name, so the text tells them apart. It must match in
        // full, and a hidden line that still holds the text does not count.
        for (QLabel *line : window.findChildren<QLabel *>(QStringLiteral("statusLine")))
            if (line->text() == text && line->isVisibleTo(&window))
                return true;
        return false;
    }

    // A member of the derived fixture, so it is destroyed before the inherited state, and whatever
    // is still parented to it goes first as well.
    QWidget window;
};

TEST_F(SettingsSectionsTest, TheMailRowsFollowTheKindTheProviderAndTheSecondAccount)
{
    // The stored host belongs to a known provider, so the IMAP rows first open without the server
    // field.
    start(Json{{"mailKind", "none"}, {"days", 4}, {"imapHost", "imap.gmail.com"}});
    open(QStringLiteral("email"));
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("outlookKind"))->isChecked()) << "a stored none shows Outlook";
    EXPECT_TRUE(shown(QStringLiteral("pickOutlook")));
    EXPECT_FALSE(shown(QStringLiteral("imapProvider")));
    EXPECT_FALSE(shown(QStringLiteral("signInMicrosoft")));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("days"))->currentIndex(), -1) << "4 is not a choice";

    find<QRadioButton>(QStringLiteral("imapKind"))->click();
    settle();
    EXPECT_FALSE(shown(QStringLiteral("pickOutlook")));
    EXPECT_TRUE(shown(QStringLiteral("imapProvider")));
    EXPECT_FALSE(shown(QStringLiteral("imapHost"))) << "a known provider's server is not typed";
    // Yahoo is picked only to pass through it. The stored host was Gmail's, so finding
    // imap.mail.yahoo.com afterwards shows that a known provider writes its server into the hidden
    // field and that the typed-server choice keeps it.
    choose(find<QComboBox>(QStringLiteral("imapProvider")), QStringLiteral("Yahoo"));
    settle();
    choose(find<QComboBox>(QStringLiteral("imapProvider")), QStringLiteral("Άλλος (εταιρικό email)"));
    settle();
    EXPECT_TRUE(shown(QStringLiteral("imapHost")));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("imapHost"))->text(), QStringLiteral("imap.mail.yahoo.com"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("imapPort"))->text(), QStringLiteral("993"));

    // An empty password fails the test at once, in the form's status line.
    find<QPushButton>(QStringLiteral("imapTest"))->click();
    ASSERT_TRUE(
        testsupport::settled([this] { return statusShown(QStringLiteral("✖ Γράψτε τον κωδικό για τον έλεγχο.")); }));
    // One keystroke in another field of the form is enough to drop the result of the test.
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("imapEmail")), QStringLiteral("x"));
    settle();
    EXPECT_FALSE(statusShown(QStringLiteral("✖ Γράψτε τον κωδικό για τον έλεγχο."))) << "edited: untested again";

    EXPECT_FALSE(shown(QStringLiteral("imap2Provider")));
    find<QCheckBox>(QStringLiteral("mail2"))->click();
    settle();
    EXPECT_TRUE(shown(QStringLiteral("imap2Provider")));
    find<QRadioButton>(QStringLiteral("microsoftKind"))->click();
    settle();
    EXPECT_FALSE(shown(QStringLiteral("imapProvider")));
    EXPECT_TRUE(shown(QStringLiteral("imap2Provider"))) << "the second account is read with any kind";
    EXPECT_EQ(find<QLabel>(QStringLiteral("msFolderText"))->text(), QStringLiteral("Εισερχόμενα"));
}

TEST_F(SettingsSectionsTest, TheAiChoicesStayPutWhileAKeyIsChecked)
{
    testsupport::HttpPeer cloud;
    start(Json{{"aiProvider", "openai"}});
    // The service is replaced before the dialog opens, so the key check reaches the local peer and
    // gets the answer queued below.
    state.services().cloudAi = std::make_shared<ai::CloudAi>(hostsAt(cloud));
    open(QStringLiteral("ai"));
    EXPECT_FALSE(shown(QStringLiteral("localThink")));
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("aiKey"))->placeholderText().isEmpty()) << "no key stored";

    cloud.enqueue(lateJson(R"({"data":[{"id":"gpt-5"}]})"));
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("aiKey")), QStringLiteral("sk-1"));
    find<QPushButton>(QStringLiteral("checkAiKey"))->click();
    settle();
    EXPECT_TRUE(statusShown(QStringLiteral("Έλεγχος…")));
    // While the check runs, the controls that could change what it is about, start it again or
    // save the form are disabled.
    for (const QString &locked : {QStringLiteral("aiProvider"), QStringLiteral("localAi"), QStringLiteral("cloudAi"),
                                  QStringLiteral("checkAiKey"), QStringLiteral("settingsSave")})
        EXPECT_FALSE(find<QWidget>(locked)->isEnabled()) << locked.toStdString();

    ASSERT_TRUE(
        testsupport::settled([this] { return statusShown(QStringLiteral("✔ Σωστό κλειδί. Μοντέλο: gpt-5.")); }));
    // A key that passed is stored without pressing Save: the field is emptied, its placeholder
    // says that empty means the stored key, and the state gives back sk-1.
    EXPECT_TRUE(find<QComboBox>(QStringLiteral("aiProvider"))->isEnabled());
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("aiKey"))->text().isEmpty());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("aiKey"))->placeholderText(), QStringLiteral("κενό = το αποθηκευμένο"));
    EXPECT_EQ(testsupport::runTask(state.aiKey(QStringLiteral("openai"))), QStringLiteral("sk-1"));

    find<QRadioButton>(QStringLiteral("localAi"))->click();
    settle();
    EXPECT_FALSE(statusShown(QStringLiteral("✔ Σωστό κλειδί. Μοντέλο: gpt-5."))) << "another choice empties it";
    EXPECT_TRUE(shown(QStringLiteral("localThink")));
    EXPECT_TRUE(shown(QStringLiteral("checkLocalAi")));
    EXPECT_FALSE(shown(QStringLiteral("aiProvider")));
    EXPECT_FALSE(shown(QStringLiteral("aiLocalFirst")));
}

TEST_F(SettingsSectionsTest, ThePylonModeShowsItsRowsAndTheDownloadHoldsTheDialogBusy)
{
    testsupport::HttpPeer pylon;
    // Starts in bridge mode, so the later change to api is a real one. The customers file is
    // recorded because removing it is what the running download has to block.
    start(Json{{"pylon", {{"pylon_mode", "bridge"}}}, {"fileNames", {{"customers", "Πελάτες.xlsx"}}}});
    open(QStringLiteral("pylon"));
    auto *card = find<ui::RelayCard>(QStringLiteral("pylonRelayCard"));
    EXPECT_TRUE(card->isVisibleTo(&window));
    for (const QString &apiOnly : {QStringLiteral("pylon_url"), QStringLiteral("pylon_orders"),
                                   QStringLiteral("pylon_comments"), QStringLiteral("downloadPylon")})
        EXPECT_FALSE(shown(apiOnly)) << apiOnly.toStdString();
    EXPECT_TRUE(shown(QStringLiteral("pylon_series")));
    // The pointer itself is compared, not just the name. The test uses it again after the mode
    // changes, so the card has to be hidden then, not deleted and built anew.
    state.notify();
    settle();
    EXPECT_EQ(find<ui::RelayCard>(QStringLiteral("pylonRelayCard")), card) << "a notice keeps the card";

    find<QRadioButton>(QStringLiteral("pylonApi"))->click();
    settle();
    EXPECT_FALSE(card->isVisibleTo(&window));
    EXPECT_TRUE(shown(QStringLiteral("pylon_orders")));
    const std::pair<QString, QString> typed[] = {{QStringLiteral("pylon_url"), pylon.url().toString()},
                                                 {QStringLiteral("pylon_apicode"), QStringLiteral("API1")},
                                                 {QStringLiteral("pylon_user"), QStringLiteral("office")},
                                                 {QStringLiteral("pylon_db"), QStringLiteral("DB")}};
    for (const auto &[name, text] : typed) {
        // Key clicks insert at the cursor, so a value already in the field would be mixed with the
        // typed one.
        find<QLineEdit>(name)->clear();
        QTest::keyClicks(find<QLineEdit>(name), text);
    }
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("pylonPassword")), QStringLiteral("pw"));
    // Answers are used in the order they are queued: sign-in, items, customers. Only the first is
    // late, which is enough to see the dialog busy.
    pylon.enqueue(lateJson(R"({"cookie":"C-1"})"));
    // One item row without pieces per box and one customer row give the final line: 1 item, 0 with
    // pieces, 1 customer.
    pylon.enqueue(jsonReply({{"error", false}, {"data", {{{"heCode", "P1"}, {"HENAME", "ΟΥΖΟ"}}}}}));
    pylon.enqueue(jsonReply({{"error", false}, {"data", {{{"CUSTOMERCODE", "Π9"}, {"Name", "Ταβέρνα"}}}}}));
    find<QPushButton>(QStringLiteral("downloadPylon"))->click();
    settle();
    EXPECT_TRUE(statusShown(QStringLiteral("Λήψη από το Pylon…")));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("removeCustomers"))->isEnabled())
        << "the download would bring the file back";
    // Checked while the download is still running and Save has not been pressed: the mode has
    // already gone from bridge to api.
    EXPECT_EQ(state.settings().pylon.value(QStringLiteral("pylon_mode")), QStringLiteral("api")) << "stored at once";
    ASSERT_TRUE(
        testsupport::settled([this] { return find<QPushButton>(QStringLiteral("downloadPylon"))->isEnabled(); }));
    EXPECT_TRUE(statusShown(QStringLiteral("✔ 1 είδος, 0 με τεμάχια ανά κιβώτιο · 1 πελάτης")));
}

// Every section as the clerk sees it, wide and narrow, in both languages and themes.
TEST_F(SettingsSectionsTest, Screenshots)
{
    // The second account and the typed-server provider are set so that the optional mail rows are
    // in the pictures too.
    start(Json{{"mailKind", "imap"},
               {"imapUser", "orders@kava.gr"},
               {"mail2", true},
               {"mail2Provider", "Άλλος (εταιρικό email)"},
               {"mail2Host", "mail.kava.gr"},
               {"mail2User", "office@kava.gr"},
               {"relayUrl", "https://minimata.example.gr/"},
               {"aiProvider", "claude"},
               {"aiLocalOnly", true}});
    const std::pair<QSize, QString> sizes[] = {{{1440, 900}, QStringLiteral("wide")},
                                               {{760, 900}, QStringLiteral("narrow")}};
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        for (const QString &section :
             {QStringLiteral("email"), QStringLiteral("relay"), QStringLiteral("ai"), QStringLiteral("pylon")}) {
            for (const auto &[size, width] : sizes) {
                open(section, size);
                // Nothing of the section is cut off in a narrow window.
                const int room = find<QWidget>(QStringLiteral("settingsList"))->width() - 24;
                // The minimum width is what the layout cannot go below. If it exceeds the room in
                // the list, the section is cut at the side even when the picture happens to look
                // right.
                EXPECT_LE(find<QWidget>(section + QStringLiteral("Section"))->minimumSizeHint().width(), room)
                    << section.toStdString() << ' ' << suffix.toStdString();
                const QString shot = QStringLiteral("settings_%1_%2_%3").arg(section, width, suffix);
                testsupport::expectShownWhole(window, *find<QWidget>(section + QStringLiteral("Section")), shot);
                // Each picture gets a newly built dialog, so none carries over the size, language
                // or theme of the one before.
                closeDialog();
            }
        }
    });
}

}  // namespace

// A check disables the button that started it: the list stays where the clerk
// had it, and the focus comes back to the button when the check ends.
TEST_F(SettingsSectionsTest, AChecksListStaysPutAndItsButtonGetsTheFocusBack)
{
    testsupport::HttpPeer cloud;
    start(Json{{"aiProvider", "openai"}});
    state.services().cloudAi = std::make_shared<ai::CloudAi>(hostsAt(cloud));
    open(QStringLiteral("ai"));
    auto *list = find<QScrollArea>(QStringLiteral("settingsList"));
    auto *check = find<QPushButton>(QStringLiteral("checkAiKey"));
    // The button at the bottom of the view, the controls after it out of sight.
    list->verticalScrollBar()->setValue(check->mapTo(list->widget(), QPoint(0, check->height())).y()
                                        - list->viewport()->height());
    settle();
    // Read back after settling instead of reusing the computed value, which the scroll bar may
    // have limited.
    const int before = list->verticalScrollBar()->value();
    // Real mouse clicks move the focus as a user would: to the field here, then to the button,
    // which therefore has the focus when the check disables it.
    QTest::mouseClick(find<QLineEdit>(QStringLiteral("aiKey")), Qt::LeftButton);
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("aiKey")), QStringLiteral("sk-1"));
    cloud.enqueue(lateJson(R"({"data":[{"id":"gpt-5"}]})", 200ms));
    QTest::mouseClick(check, Qt::LeftButton);
    settle();
    // Qt moves the focus on from a widget that gets disabled, and a scroll area can scroll to the
    // child that receives it. The unchanged value below shows that the list did not follow.
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(list->verticalScrollBar()->value(), before);
    ASSERT_TRUE(
        testsupport::settled([this] { return statusShown(QStringLiteral("✔ Σωστό κλειδί. Μοντέλο: gpt-5.")); }));
    // The status text may come before the focus is handed back, so the loop gets a few more turns
    // before both are checked.
    settle();
    EXPECT_EQ(list->verticalScrollBar()->value(), before);
    EXPECT_EQ(QApplication::focusWidget(), check);
}

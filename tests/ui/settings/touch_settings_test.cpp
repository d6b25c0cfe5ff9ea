/*
 * Drives the touch settings pages as widgets: it types and clicks, then looks at the labels and at
 * what the state and the secret store hold. TouchSettingsTest replaces the file chooser, keeps the
 * pages on one stack and takes the screenshots; the mail fixture adds a private IMAP server, and
 * the relay fixture an HTTP peer. A test first starts the state, then pushes a page, because a
 * page is built from the settings present at that moment. Saves end later than the click that
 * starts them, so tests either run the page's task to its end or wait for the state to change.
 */
#include "ui/common/page_stack.h"
#include "ui/common/reply.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/common/window_dialog.h"
#include "ui/settings/mail_account_page.h"
#include "ui/settings/on_off_settings_p.h"
#include "ui/settings/relay_page.h"
#include "ui/settings/settings_page.h"

#include "app/storage/document_store.h"
#include "app/system/program_info.h"
#include "host_api/services/file_dialogs.h"
#include "mail/sign_in_step.h"
#include "tests/support/http_peer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/screenshot.h"
#include "tests/support/secret_stores.h"
#include "tests/support/trusting_imap.h"
#include "tests/support/xlsx_builder.h"
#include "tests/ui/screen_fixture.h"
#include "tests/ui/settings/settings_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

using testsupport::PeerAnswer;
using testsupport::runTask;

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds.
constexpr int waitMs = 20000;

// Hands out the file the test names, once the test lets it go.
class GatedFileDialogs final : public services::FileDialogs {
public:
    QCoro::Task<QStringList> openFiles(QWidget *, QString, QStringList, bool) override
    {
        // Counted before the wait, so a test can see that the chooser is open while no file has
        // been given yet.
        ++opened;
        // The wait is on a copy of the reply, because release() puts a new one in the member.
        // Resolving the member reaches this copy.
        const ui::Reply<QString> waiting = gate;
        const std::optional<QString> file = co_await waiting;
        // No answer and an empty name both end as an empty list, like a chooser closed without a
        // choice.
        co_return file && !file->isEmpty() ? QStringList{*file} : QStringList();
    }
    QCoro::Task<QString> saveFile(QWidget *, QString, QString, QStringList) override { co_return QString(); }
    QCoro::Task<QString> chooseFolder(QWidget *, QString, QString) override { co_return QString(); }

    void release(const QString &file)
    {
        gate.resolve(file);
        // A reply is used once. The new one makes the next chooser wait again instead of getting
        // the former file.
        gate = {};
    }

    ui::Reply<QString> gate;
    int opened = 0;
};

template <typename T = QWidget>
T *child(const QWidget &parent, const QString &name)
{
    // A missing widget fails the test here and null is still returned. Helpers such as textOf()
    // use the result directly, so a test should look up only names the page has.
    T *found = parent.findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Types as a user does (the fields' edits are what the pages store), over
// whatever is selected.
void typeInto(QLineEdit *field, const QString &text)
{
    // insert replaces the selection and counts as an edit, so textEdited is emitted. setText would
    // change the text without that signal, and a page would not take the field as typed into.
    field->insert(text);
}

QString textOf(const QWidget &parent, const QString &name)
{
    return child<QLabel>(parent, name)->text();
}

bool shown(const QWidget &parent, const QString &name)
{
    // Relative to the page, so the answer holds even when the stack or its window is not on
    // screen.
    return child(parent, name)->isVisibleTo(&const_cast<QWidget &>(parent));
}

// The sizes every page is looked at in: phone and tablet.
const std::pair<QString, QSize> screenSizes[] = {{QStringLiteral("phone"), {390, 844}},
                                                 {QStringLiteral("phone599"), {599, 844}},
                                                 {QStringLiteral("tablet"), {900, 1280}},
                                                 {QStringLiteral("tablet_wide"), {1280, 800}}};

// Common ground for the page tests. It changes process-wide things, the environment and the screen
// slots, and puts them back, so that tests of other screens in the same program are not affected.
class TouchSettingsTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        qputenv("BREVANTO_MOBILE", "1");
        // A copy of all the slots is kept, so a test may replace further ones, as the list test
        // does, without restoring them itself.
        m_slots = ui::screenSlots();
        // The slot gives out a pointer to a member of this fixture, so it must not stay in place
        // once the test is over.
        ui::screenSlots().fileDialogs = [this] { return &m_dialogs; };
    }
    void TearDown() override
    {
        // The pages go first, while the state and the slots they were built with are still there.
        // After that the steps of SetUp are undone in reverse.
        m_stack.reset();
        ui::screenSlots() = m_slots;
        qunsetenv("BREVANTO_MOBILE");
        StateScreenTest::TearDown();
    }

    template <typename Page>
    Page &push(Page *page)
    {
        // Made at the first push, so a test that only takes screenshots has no second stack. An
        // empty widget lies at the bottom, which leaves something to show when the page is popped.
        if (!m_stack) {
            m_stack = std::make_unique<ui::PageStack>(new QWidget);
            m_stack->resize(390, 844);
            m_stack->show();
        }
        m_stack->push(page);
        // The reference is good only until the page is popped or closes itself after a save.
        return *page;
    }

    void changeSettings(const std::function<void(app::Settings &)> &change)
    {
        // Works on a copy of the current settings and saves it whole, so fields the change does
        // not touch keep their values. The call returns when the save has ended.
        app::Settings settings = state.settings();
        change(settings);
        runTask(state.saveSettings(std::move(settings)));
    }

    std::optional<QString> secret(const QString &name)
    {
        // The state hands out its storage as const, while reading a secret is not a const call.
        // None means that no secret is stored under that name.
        auto reading = const_cast<app::Storage &>(state.storage()).secret(name);
        return runTask(std::move(reading));
    }

    // The page in each size, language and theme; arrange runs on each new page.
    template <typename Page>
    void shootAll(const QString &name, const std::function<Page *()> &make,
                  const std::function<void(Page &)> &arrange = {}, const QList<std::pair<QString, QSize>> &more = {})
    {
        QList<std::pair<QString, QSize>> sizes(std::begin(screenSizes), std::end(screenSizes));
        sizes += more;
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            for (const auto &[sizeName, size] : sizes) {
                // Each picture gets its own stack and page, built after the language and theme
                // were switched. A page kept from the round before could still show the former
                // texts.
                ui::PageStack stack(new QWidget);
                Page *page = make();
                stack.push(page);
                // Most callers pass nothing here, and calling an empty std::function would throw.
                if (arrange)
                    arrange(*page);
                // Gives names such as touch_settings_phone_ followed by the suffix for language
                // and theme.
                const QString shot = name + u'_' + sizeName + u'_' + suffix;
                EXPECT_FALSE(testsupport::saveScreenshot(stack, shot, size).isEmpty()) << shot.toStdString();
            }
        });
    }

    // Declared before the stack, so it is destroyed after it; a page can still have a chooser open
    // that runs in here.
    GatedFileDialogs m_dialogs;
    ui::ScreenSlots m_slots;
    std::unique_ptr<ui::PageStack> m_stack;
};

}  // namespace

TEST_F(TouchSettingsTest, TheTextFieldsWriteOnlyWhatWasTypedAndFollowOtherSaves)
{
    start({});
    // Stored before the page is built, so these values are what its fields start from.
    changeSettings([](app::Settings &settings) {
        settings.officeEmail = QStringLiteral("office@firma.gr");
        settings.companyName = QStringLiteral("Ποτά Α.Ε.");
    });
    auto &page = push(new ui::SettingsPage(state));
    auto *domains = child<QLineEdit>(page, QStringLiteral("sharedDomains"));
    typeInto(domains, QStringLiteral(" @Logistirio.GR ,, b.gr"));
    // Return saves the field at once. The blank part between the two commas is dropped, so two
    // domains are left.
    QTest::keyClick(domains, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return state.settings().sharedDomains.size() == 2; }, waitMs));
    EXPECT_EQ(state.settings().sharedDomains, (QStringList{QStringLiteral("logistirio.gr"), QStringLiteral("b.gr")}));

    // A restore (here: another screen's save) while the page is open refills
    // what the user did not type into; leaving the page writes only the typed field.
    typeInto(child<QLineEdit>(page, QStringLiteral("salesName")), QStringLiteral("Μαρία"));
    changeSettings([](app::Settings &settings) {
        settings.officeEmail = QStringLiteral("restored@firma.gr");
        settings.companyName = QStringLiteral("Επαναφορά Α.Ε.");
        settings.sharedDomains = {QStringLiteral("c.gr")};
    });
    // The company name was not typed into, so its new text is the sign that the refill has taken
    // place.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return child<QLineEdit>(page, QStringLiteral("companyName"))->text() == QStringLiteral("Επαναφορά Α.Ε.");
        },
        waitMs));
    // This field was typed into as well, but its edit has been saved since, so it follows the
    // stored value again.
    EXPECT_EQ(child<QLineEdit>(page, QStringLiteral("sharedDomains"))->text(), QStringLiteral("c.gr"));
    // Leaving the page is what saves the name typed without Return. The page may be gone from here
    // on, so only the state is asked.
    m_stack->pop(&page);
    ASSERT_TRUE(QTest::qWaitFor([this] { return state.settings().salesName == QStringLiteral("Μαρία"); }, waitMs));
    EXPECT_EQ(state.settings().officeEmail, QStringLiteral("restored@firma.gr"));
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Επαναφορά Α.Ε."));
    EXPECT_EQ(state.settings().sharedDomains, QStringList{QStringLiteral("c.gr")});
}

TEST_F(TouchSettingsTest, ImportsAndRemovalsRunOneAtATime)
{
    start({});
    auto &page = push(new ui::SettingsPage(state));
    auto *chooseItems = child<QPushButton>(page, QStringLiteral("choose_items"));
    auto *chooseCustomers = child<QPushButton>(page, QStringLiteral("choose_customers"));
    EXPECT_FALSE(shown(page, QStringLiteral("removeCustomers")));

    // While the chooser is open every file action waits.
    chooseItems->click();
    // The import now hangs in the chooser and stays there until release(), which gives the test
    // time to look at the buttons.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_dialogs.opened == 1; }, waitMs));
    EXPECT_FALSE(chooseCustomers->isEnabled());
    EXPECT_FALSE(chooseItems->isEnabled());
    EXPECT_FALSE(child<QPushButton>(page, QStringLiteral("chooseLogo"))->isEnabled());
    // A click on a disabled button does nothing. The quiet time lets a second chooser appear if
    // one were started, and the count must still be 1.
    chooseCustomers->click();
    testsupport::quietWindow();
    EXPECT_EQ(m_dialogs.opened, 1);

    const QString items = m_dir.filePath(QStringLiteral("eidi.xlsx"));
    QFile file(items);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One heading row and two items, which gives the 2 in the subtitle below. The file is closed
    // before its name is released, so the import reads it complete.
    file.write(testsupport::xlsxFromRows({{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή")},
                                          {QStringLiteral("A1"), QStringLiteral("ΟΥΖΟ 700ML")},
                                          {QStringLiteral("A2"), QStringLiteral("ΚΡΑΣΙ 750ML")}}));
    file.close();
    m_dialogs.release(items);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooseItems->isEnabled(); }, waitMs));
    EXPECT_TRUE(ui::shownSnack(&page).startsWith(QStringLiteral("Είδη: "))) << ui::shownSnack(&page).toStdString();
    EXPECT_EQ(textOf(page, QStringLiteral("erpTile_itemsSubtitle")), QStringLiteral("eidi.xlsx · 2"));

    // A file that is no customer list: the dialog with the reason, nothing stored.
    chooseCustomers->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_dialogs.opened == 2; }, waitMs));
    // No file of this name was written, so the reading itself fails.
    m_dialogs.release(m_dir.filePath(QStringLiteral("missing.xlsx")));
    ui::WindowDialog *dialog = nullptr;
    // The dialog belongs to the top-level window, not to the page, so it is searched from there.
    // The condition also keeps the pointer it finds for the lines below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = m_stack->window()->findChild<ui::WindowDialog *>()) != nullptr; }, waitMs));
    EXPECT_TRUE(dialog->findChildren<QLabel *>().size() > 0);
    // The dialog's labels are not told apart by name, so it is enough that one of them starts with
    // the reason.
    bool saysUnread = false;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        saysUnread |= label->text().startsWith(QStringLiteral("Το αρχείο δεν διαβάστηκε:\n\n"));
    EXPECT_TRUE(saysUnread);
    EXPECT_FALSE(chooseItems->isEnabled()) << "the action lasts until its dialog is closed";
    // Only the answer ends the import task and gives the buttons back. Without it the wait below
    // would run out.
    dialog->answer(ui::dialogYes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooseItems->isEnabled(); }, waitMs));
    EXPECT_TRUE(state.settings().fileNames.value(QStringLiteral("customers")).isEmpty());
}

TEST_F(TouchSettingsTest, TheListShowsEveryGroupAndOpensItsPages)
{
    start({});
    // Slots that do nothing stand in for the pages behind these two tiles; the test does not open
    // them.
    ui::screenSlots().aiPage = [](QWidget *, app::AppState &) {};
    ui::screenSlots().pylonPage = [](QWidget *, app::AppState &) {};
    changeSettings([](app::Settings &settings) {
        settings.fileNames = {{QStringLiteral("items"), QStringLiteral("eidi.xlsx")},
                              {QStringLiteral("customers"), QStringLiteral("pelates.xlsx")}};
        settings.fileCounts = {{QStringLiteral("items"), 412}, {QStringLiteral("customers"), 38}};
        settings.officeEmail = QStringLiteral("office@firma.gr");
        settings.salesName = QStringLiteral("Νίκος Παπαδόπουλος");
        settings.aiOcr = true;
        settings.relayUrl = QStringLiteral("https://relay.example.gr/firma");
    });
    // A stored logo is what brings up the button to remove it.
    runTask(state.setLogo(testsupport::pngOf({120, 60})));
    auto &page = push(new ui::SettingsPage(state));
    EXPECT_TRUE(shown(page, QStringLiteral("removeCustomers")));
    EXPECT_TRUE(shown(page, QStringLiteral("removeLogo")));
    // Demo mode is still on, so the mail tile names the demo inbox whatever else was stored above.
    EXPECT_EQ(textOf(page, QStringLiteral("mailTileTitle")), QStringLiteral("Παρουσίαση: demo email"));
    EXPECT_EQ(textOf(page, QStringLiteral("relayTileSubtitle")), QStringLiteral("Συνδεδεμένο"));

    // Changing the days saves them and reads the inbox again.
    auto *days = child<QComboBox>(page, QStringLiteral("daysChoice"));
    const int seven = days->findData(7);
    days->setCurrentIndex(seven);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the test
    // emits it.
    emit days->activated(seven);
    ASSERT_TRUE(QTest::qWaitFor([this] { return state.settings().days == 7; }, waitMs));

    for (const auto &[tile, pageName] : {std::pair{"mailTile", "mailAccountPage"}, {"relayTile", "relayPage"}}) {
        // The click goes near the corner of the tile; without a point it would land in the middle.
        QTest::mouseClick(child(page, QString::fromLatin1(tile)), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(m_stack->currentWidget()->objectName(), QString::fromLatin1(pageName));
        // Back to the list before the next tile is clicked, with one turn of the event loop for
        // what the pop has left to do.
        m_stack->pop(m_stack->currentWidget());
        testsupport::turnEventLoop();
    }

    // The whole list too, so that every group is looked at.
    shootAll<ui::SettingsPage>(
        QStringLiteral("touch_settings"), [this] { return new ui::SettingsPage(state); }, {},
        {{QStringLiteral("phone_whole"), {390, 3900}}, {QStringLiteral("tablet_whole"), {900, 3300}}});
}

// Each plain switch the table gives the page shows its texts and saves at once.
TEST_F(TouchSettingsTest, ThePlainSwitchesSayWhatTheTableSaysAndSaveAtOnce)
{
    start({});
    auto &page = push(new ui::SettingsPage(state));
    int shownSwitches = 0;
    for (const ui::OnOffSetting &setting : ui::onOffSettings()) {
        const QString tile = setting.name() + QStringLiteral("Tile");
        // A setting without touch texts must have no tile at all. Plain findChild is used because
        // child() would report the missing tile as a failure.
        if (!setting.touch) {
            EXPECT_EQ(page.findChild<QWidget *>(tile), nullptr) << tile.toStdString();
            continue;
        }
        ++shownSwitches;
        EXPECT_EQ(textOf(page, tile + QStringLiteral("Title")), setting.touch->label);
        // The subtitle label exists in either case and is hidden when there is nothing to explain.
        EXPECT_EQ(shown(page, tile + QStringLiteral("Subtitle")), !setting.touch->explanation.isEmpty());
        auto *box = child<QCheckBox>(page, tile + QStringLiteral("Switch"));
        // The table names the setting by a pointer to a bool member, so the same lines read and
        // check any switch.
        const bool before = state.settings().*setting.member;
        EXPECT_EQ(box->isChecked(), before) << tile.toStdString();
        box->click();
        const auto member = setting.member;
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.settings().*member != before; }, waitMs)) << tile.toStdString();
    }
    // Keeps the loop from passing with no switch checked. Whoever adds a touch switch to the
    // table, or takes one out, has to change this number.
    EXPECT_EQ(shownSwitches, 3);
}

namespace {

// The mail account page against a private Dovecot.
// The step text stays empty until the browser has given a sign-in: one that
// fails before then never claims to be reading the account.
TEST_F(TouchSettingsTest, AMicrosoftSignInThatFailsBeforeReadingTheAccountShowsNoStep)
{
    // Without an application id the sign-in ends before the browser is asked.
    if (!app::msClientId().isEmpty())
        GTEST_SKIP() << "this build signs in to Microsoft for real";
    start({});
    auto &page = push(new ui::MailAccountPage(state, false));
    child<QPushButton>(page, QStringLiteral("mailKind_microsoft"))->click();
    QStringList steps;
    // Connected before the sign-in starts, so that a step shown only for a moment is recorded as
    // well. With the page as context, the connection ends with the page.
    QObject::connect(&mail::msSignInStep(), &mail::SignInStep::changed, &page,
                     [&steps](const QString &text) { steps.append(text); });
    // The page's task is run directly instead of through its button, so the outcome is there when
    // the call returns.
    runTask(page.connectMicrosoft());
    EXPECT_EQ(textOf(page, QStringLiteral("mailStatus")),
              QStringLiteral("✖ Λείπει το Application (client) ID της εφαρμογής στη Microsoft."));
    EXPECT_TRUE(steps.isEmpty()) << steps.join(u'|').toStdString();
    EXPECT_TRUE(mail::msSignInStep().text().isEmpty());
}

// Adds the one mail server that the whole suite shares. Tests only read from it; what they store
// goes to the state of their own test.
class MailAccountPageTest : public testsupport::WithMailServer<TouchSettingsTest> {
protected:
    void trustServer(app::AppState &target)
    {
        // Sets the opener on the state that is passed in, because a test may use another state
        // than the fixture's. Without it the server's private certificate authority would not be
        // trusted.
        target.services().imapOpener = testsupport::trustingImapOpener(server->authority());
    }

    // The main account's IMAP form filled for the server, as typed.
    static void fillImap(ui::MailAccountPage &page, const QString &password)
    {
        child<QPushButton>(page, QStringLiteral("mailKind_imap"))->click();
        auto *provider = child<QComboBox>(page, QStringLiteral("provider"));
        // The server and port are not typed for a known provider, so the typed-server one has to
        // be chosen before the fields are filled.
        const int other = provider->findData(QStringLiteral("Άλλος (εταιρικό email)"));
        provider->setCurrentIndex(other);
        emit provider->activated(other);
        const std::pair<const char *, QString> typed[] = {{"imapHost", QStringLiteral("127.0.0.1")},
                                                          {"imapPort", QString::number(server->tlsPort())},
                                                          {"imapUser", server->user()},
                                                          {"imapPassword", password}};
        for (const auto &[name, text] : typed) {
            auto *field = child<QLineEdit>(page, QString::fromLatin1(name));
            // Selecting everything makes the insert replace what the page has filled in, such as
            // the port that came with the provider.
            field->selectAll();
            typeInto(field, text);
        }
    }
    ui::MailAccountPage &imapPage(app::AppState &target, const QString &password)
    {
        // The main account only. For the second one a test pushes the page itself and calls
        // fillImap().
        auto &page = push(new ui::MailAccountPage(target, false));
        fillImap(page, password);
        return page;
    }
};

}  // namespace

TEST_F(MailAccountPageTest, StoresTheAccountItsTestSucceededWith)
{
    start({});
    trustServer(state);
    // A wrong password comes first, so that the later success has a failure to clear away.
    ui::MailAccountPage &page = imapPage(state, QStringLiteral("λάθος"));
    EXPECT_TRUE(shown(page, QStringLiteral("imapHost")));
    runTask(page.connectImap());
    EXPECT_TRUE(textOf(page, QStringLiteral("mailStatus")).startsWith(QStringLiteral("✖ Ο διακομιστής δεν δέχτηκε")));
    EXPECT_FALSE(shown(page, QStringLiteral("ordersFolder")));

    auto *password = child<QLineEdit>(page, QStringLiteral("imapPassword"));
    password->selectAll();
    typeInto(password, server->password());
    // The edit alone empties the status, before the connection is tried again.
    EXPECT_TRUE(textOf(page, QStringLiteral("mailStatus")).isEmpty());
    runTask(page.connectImap());
    EXPECT_TRUE(textOf(page, QStringLiteral("mailStatus")).startsWith(QStringLiteral("✔ Η σύνδεση πέτυχε: ")));
    ASSERT_TRUE(shown(page, QStringLiteral("ordersFolder")));
    auto *folders = child<QComboBox>(page, QStringLiteral("ordersFolder"));
    EXPECT_EQ(folders->currentData().toString(), QStringLiteral("INBOX")) << "the stored folder is gone: the first";

    // An edit after the test: untested again, nothing to save.
    typeInto(password, QStringLiteral("x"));
    // The one extra character hides the folders, and the save that follows has to leave the
    // settings as they were.
    EXPECT_FALSE(shown(page, QStringLiteral("ordersFolder")));
    runTask(page.save());
    EXPECT_NE(state.settings().mailKind, QStringLiteral("imap"));
    // Takes the x away again. The password is right once more, but the result was dropped with the
    // edit, so the connection must be tried anew before a save.
    QTest::keyClick(password, Qt::Key_Backspace);
    runTask(page.connectImap());
    const int orders = folders->findData(QStringLiteral("Orders"));
    ASSERT_GE(orders, 0);
    folders->setCurrentIndex(orders);
    emit folders->activated(orders);

    // A successful save closes the page, so the reference cannot be used afterwards. The guarded
    // pointer turns null when the page is destroyed.
    const QPointer<QWidget> open(&page);
    runTask(page.save());
    EXPECT_EQ(state.settings().mailKind, QStringLiteral("imap"));
    EXPECT_EQ(state.settings().imapHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(state.settings().imapPort, server->tlsPort());
    EXPECT_EQ(state.settings().imapFolder, QStringLiteral("Orders"));
    // The password goes to the secret store under its own name, apart from the settings.
    EXPECT_EQ(secret(QStringLiteral("imap_password")), server->password());
    EXPECT_TRUE(QTest::qWaitFor([&open] { return open.isNull(); })) << "a saved page closes";
}

TEST_F(MailAccountPageTest, AFailedSaveIsShownAndThePageStays)
{
    // The stored files are written first and the folder is locked afterwards. The state is then
    // started on a folder it can read but not write.
    seed({});
    const testsupport::ReadOnlyFolder locked(m_dir.path());
    if (!locked.holds())
        GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
    runTask(state.init());
    trustServer(state);
    ui::MailAccountPage &page = imapPage(state, server->password());
    runTask(page.connectImap());
    ASSERT_TRUE(shown(page, QStringLiteral("ordersFolder")));
    runTask(page.save());
    EXPECT_EQ(textOf(page, QStringLiteral("mailStatus")), QStringLiteral("✖ ") + app::DocumentStore::readOnlyMessage());
    // Compared with the default kind, as nothing was seeded: the kind chosen on the page must not
    // stay in memory when it could not be written.
    EXPECT_EQ(state.settings().mailKind, app::Settings().mailKind) << "the state keeps what is stored";
    EXPECT_EQ(m_stack->currentWidget(), &page);
    // The typed account is still there, and the button can be pressed again once the cause is
    // gone.
    EXPECT_TRUE(child<QPushButton>(page, QStringLiteral("mailSave"))->isEnabled());
}

// A password the device's keyring will not take fails the save with its own
// message, for either account, and the page stays with nothing saved.
TEST_F(MailAccountPageTest, APasswordTheKeyringRefusesFailsTheSave)
{
    seed({});
    // A state of its own, whose secret store fails. It needs its own start and its own trust in
    // the server.
    app::AppState refusing(app::StateServices{.secretStore = std::make_unique<testsupport::FailingSecretStore>()});
    runTask(refusing.init());
    trustServer(refusing);
    const std::pair<bool, QString> accounts[] = {
        {false, QStringLiteral("✖ Ο κωδικός του email δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά.")},
        {true, QStringLiteral("✖ Ο κωδικός του δεύτερου email δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά.")},
    };
    for (const auto &[second, message] : accounts) {
        SCOPED_TRACE(second ? "second account" : "main account");
        auto &page = push(new ui::MailAccountPage(refusing, second));
        // The second account's page hides the choice of kind, but click() works on a hidden button
        // too, so the same filling serves both accounts.
        fillImap(page, server->password());
        runTask(page.connectImap());
        ASSERT_TRUE(shown(page, QStringLiteral("ordersFolder")));
        runTask(page.save());
        EXPECT_EQ(textOf(page, QStringLiteral("mailStatus")), message);
        EXPECT_EQ(m_stack->currentWidget(), &page);
        EXPECT_TRUE(child<QPushButton>(page, QStringLiteral("mailSave"))->isEnabled());
        // The page refers to the state local to this test, while the stack lives on until
        // TearDown. It therefore has to go before the test returns.
        m_stack->pop(&page);
        testsupport::turnEventLoop();
    }
    // The password and the settings go together: as the password was refused, neither account may
    // appear as set up.
    EXPECT_NE(refusing.settings().mailKind, QStringLiteral("imap"));
    EXPECT_FALSE(refusing.settings().mail2);
}

TEST_F(MailAccountPageTest, TheSecondAccountCanBeRemovedWithItsPassword)
{
    start({});
    changeSettings([](app::Settings &settings) {
        // Both the flag and the address are stored, and the password separately below, so the
        // removal has all parts of an account to clear.
        settings.mail2 = true;
        settings.mail2User = QStringLiteral("me@gmail.com");
    });
    runTask(state.setImap2Password(QStringLiteral("app-password")));
    auto &page = push(new ui::MailAccountPage(state, true));
    EXPECT_EQ(textOf(page, QStringLiteral("mailAccountTitle")), QStringLiteral("Δεύτερο email"));
    EXPECT_FALSE(shown(page, QStringLiteral("mailKinds")));
    EXPECT_EQ(child<QLineEdit>(page, QStringLiteral("imapUser"))->text(), QStringLiteral("me@gmail.com"));
    ASSERT_TRUE(shown(page, QStringLiteral("mailRemoveSecond")));
    runTask(page.removeSecond());
    EXPECT_FALSE(state.settings().mail2);
    // A secret that is gone and one stored as empty both pass here.
    EXPECT_EQ(secret(QStringLiteral("imap2_password")).value_or(QString()), QString());
}

TEST_F(MailAccountPageTest, Screenshots)
{
    start({});
    trustServer(state);
    // Every picture fills the form and connects to the server anew, so the folder list is in the
    // image.
    shootAll<ui::MailAccountPage>(
        QStringLiteral("mail_account_imap"), [this] { return new ui::MailAccountPage(state, false); },
        [](ui::MailAccountPage &page) {
            fillImap(page, server->password());
            runTask(page.connectImap());
        });
    // Nothing is arranged here: with no account stored the page opens on the Outlook kind.
    shootAll<ui::MailAccountPage>(QStringLiteral("mail_account_outlook"),
                                  [this] { return new ui::MailAccountPage(state, false); });
    // With the second account on, its page also shows the button that removes it.
    changeSettings([](app::Settings &settings) { settings.mail2 = true; });
    shootAll<ui::MailAccountPage>(QStringLiteral("mail_account_second"),
                                  [this] { return new ui::MailAccountPage(state, true); });
}

namespace {

// The relay page against a scriptable relay.
class RelayPageTest : public TouchSettingsTest {
protected:
    // The state is started here, so the tests do not call start() themselves. They store what they
    // need and then build the page.
    void SetUp() override
    {
        TouchSettingsTest::SetUp();
        start({});
        // The peer decides by the key in the query alone: good-key gets an empty list of messages,
        // anything else a 401. The path is not checked here, so a test that cares reads it from
        // the recorded requests.
        m_peer.setResponder([this](const testsupport::RecordedRequest &request) -> std::optional<PeerAnswer> {
            if (request.query.queryItemValue(QStringLiteral("key")) == QStringLiteral("good-key"))
                return PeerAnswer::reply(200, R"({"messages":[]})");
            return PeerAnswer::reply(401, R"({"error":"bad key"})");
        });
    }

    // Each call pushes a new page, so a test calls it once and keeps the reference.
    ui::RelayPage &page() { return push(new ui::RelayPage(state)); }
    void type(ui::RelayPage &on, const char *name, const QString &text)
    {
        auto *field = child<QLineEdit>(on, QString::fromLatin1(name));
        field->clear();
        typeInto(field, text);
    }
    // The address has a path of its own ending in a slash, so it also shows that the relay's own
    // path is kept when poll is added.
    QString address() const { return m_peer.url(QStringLiteral("/relay/")).toString(); }

    testsupport::HttpPeer m_peer;
};

}  // namespace

TEST_F(RelayPageTest, ConnectedIsSaidOnlyOnceTheRelayTookTheStoredKey)
{
    // Demo mode: the refresh never asks the relay, so only the check tells.
    ASSERT_TRUE(state.demoMode());
    ui::RelayPage &relay = page();
    // The spaces must be gone in what is stored. The address is saved even though the key is
    // missing, but no request goes out.
    type(relay, "relayUrl", u' ' + address() + u' ');
    runTask(relay.save());
    EXPECT_EQ(textOf(relay, QStringLiteral("relayStatus")), QStringLiteral("✖ Γράψτε το κλειδί."));
    EXPECT_EQ(state.settings().relayUrl, address());
    EXPECT_TRUE(m_peer.requests().isEmpty());

    type(relay, "relayKey", QStringLiteral("wrong-key"));
    runTask(relay.save());
    EXPECT_TRUE(textOf(relay, QStringLiteral("relayStatus")).startsWith(QStringLiteral("✖ ")));
    // The key is stored before the check and is not taken back when the relay refuses it, so a
    // stored key does not mean a working one.
    EXPECT_EQ(secret(QStringLiteral("relay_key")), QStringLiteral("wrong-key")) << "a refused key stays stored";

    type(relay, "relayKey", QStringLiteral("good-key"));
    runTask(relay.save());
    EXPECT_EQ(textOf(relay, QStringLiteral("relayStatus")),
              QStringLiteral("✔ Συνδέθηκε. Τα μηνύματα φαίνονται στη λίστα με τα email."));
    ASSERT_FALSE(m_peer.requests().isEmpty());
    // The stored address ends in /relay/, and poll is added after it.
    EXPECT_EQ(m_peer.requests().last().path, QStringLiteral("/relay/poll"));

    // An empty key field keeps the stored key and checks the address with it.
    type(relay, "relayKey", QString());
    // The page says connected already, so the text alone would prove nothing. A larger number of
    // requests shows that the relay was asked again.
    const qsizetype asked = m_peer.requests().size();
    runTask(relay.save());
    EXPECT_TRUE(textOf(relay, QStringLiteral("relayStatus")).startsWith(QStringLiteral("✔ ")));
    EXPECT_GT(m_peer.requests().size(), asked);
    EXPECT_EQ(secret(QStringLiteral("relay_key")), QStringLiteral("good-key"));
}

TEST_F(RelayPageTest, ClearingTheAddressRemovesTheKey)
{
    // The key is stored past the page, and the page has to open with its field empty all the same.
    runTask(state.setRelayKey(QStringLiteral("good-key")));
    changeSettings([this](app::Settings &settings) { settings.relayUrl = address(); });
    ui::RelayPage &relay = page();
    EXPECT_EQ(child<QLineEdit>(relay, QStringLiteral("relayUrl"))->text(), address());
    EXPECT_TRUE(child<QLineEdit>(relay, QStringLiteral("relayKey"))->text().isEmpty());
    type(relay, "relayUrl", QString());
    runTask(relay.save());
    EXPECT_EQ(textOf(relay, QStringLiteral("relayStatus")), QStringLiteral("Αφαιρέθηκε."));
    EXPECT_TRUE(state.settings().relayUrl.isEmpty());
    // No value at all, which is stricter than an empty one: the entry itself has been removed.
    EXPECT_FALSE(secret(QStringLiteral("relay_key")));
}

TEST_F(RelayPageTest, Screenshots)
{
    runTask(state.setRelayKey(QStringLiteral("good-key")));
    changeSettings([this](app::Settings &settings) { settings.relayUrl = address(); });
    // A save applies the stored language, so the shot's language is stored first.
    const auto saveIn = [this](ui::RelayPage &relay, const QString &key) {
        // The language in force for this round is written into the settings. Otherwise the save in
        // the next lines would switch the picture back to the stored one.
        changeSettings([](app::Settings &settings) { settings.language = app::i18n::language(); });
        type(relay, "relayKey", key);
        runTask(relay.save());
    };
    // An empty key means the stored one, good-key, so these pictures show the connected state.
    shootAll<ui::RelayPage>(
        QStringLiteral("relay_page"), [this] { return new ui::RelayPage(state); },
        [&](ui::RelayPage &relay) { saveIn(relay, QString()); });
    // This set has to come second. A refused key stays stored, so after it an empty key field
    // would stand for wrong-key, and the connected pictures could not be made.
    shootAll<ui::RelayPage>(
        QStringLiteral("relay_page_failed"), [this] { return new ui::RelayPage(state); },
        [&](ui::RelayPage &relay) { saveIn(relay, QStringLiteral("wrong-key")); });
}

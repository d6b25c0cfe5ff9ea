// The services the five plug-ins publish, reached as the application reaches them:
// by name from a running engine.
#include "running_engine.h"

#include "host_api/services/file_dialogs.h"
#include "host_api/services/secure_storage.h"
#include "host_api/services/service_lookup.h"
#include "host_api/services/share_sheet.h"
#include "host_api/services/speech_recognition.h"
#include "host_api/services/url_launcher.h"
#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a running engine of its own with the plug-ins registered. The engine must have
// started first, since one that is not running hands out no registrars.
class Plugins : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test goes on with
        // an engine that did not start.
        ASSERT_TRUE(engine.started());
        engine.registerPlugins();
    }

    template <class Service>
    Service &service()
    {
        Service *found = services::find<Service>(engine.get());
        EXPECT_NE(found, nullptr);
        return *found;
    }

    RunningEngine engine;
};

// Uses an engine of its own and not the fixture's, where the plug-ins are already registered, to
// show that the lookup finds nothing beforehand.
TEST(PluginRegistration, PublishesEachServiceUnderItsName)
{
    RunningEngine engine;
    ASSERT_TRUE(engine.started());
    EXPECT_EQ(services::find<services::FileDialogs>(engine.get()), nullptr);

    engine.registerPlugins();

    EXPECT_NE(services::find<services::FileDialogs>(engine.get()), nullptr);
    EXPECT_NE(services::find<services::SecureStorage>(engine.get()), nullptr);
    EXPECT_NE(services::find<services::ShareSheet>(engine.get()), nullptr);
    EXPECT_NE(services::find<services::SpeechRecognition>(engine.get()), nullptr);
    EXPECT_NE(services::find<services::UrlLauncher>(engine.get()), nullptr);
}

// The dialog that a service call has opened, without the call having returned.
QFileDialog *openDialog()
{
    QFileDialog *found = nullptr;
    // A dialog with a parent is still a top-level widget, so it is found here too. Hidden ones are
    // passed over, since a dialog that was closed may linger until it is deleted.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            found = dialog;
    return found;
}

TEST_F(Plugins, FileDialogAnswersThroughTheEventLoopWithTheChosenFile)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("τιμοκατάλογος.xlsx"));
    // The file is created empty because a dialog for opening files does not accept a name that
    // does not exist.
    QFile(file).open(QIODevice::WriteOnly);
    QWidget parent;

    // The task is kept and not yet run to its end: the dialog has to be open when the call
    // returns, so that the test can act as the user.
    auto opening = service<services::FileDialogs>().openFiles(&parent, QStringLiteral("Επιλογή αρχείου"),
                                                              {QStringLiteral("Excel (*.xlsx)")}, false);
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr) << "the call waits for the dialog instead of returning to the loop";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Επιλογή αρχείου"));
    EXPECT_EQ(dialog->parentWidget(), &parent);
    dialog->selectFile(file);
    // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
    // dialog's own version still runs through the cast.
    static_cast<QDialog *>(dialog)->accept();

    EXPECT_EQ(testsupport::runTask(std::move(opening)), QStringList{file});
}

TEST_F(Plugins, FileDialogThatIsCancelledOrLosesItsWindowAnswersNothing)
{
    auto cancelled = service<services::FileDialogs>().saveFile(nullptr, QStringLiteral("Αποθήκευση"),
                                                               QStringLiteral("παραγγελία.xlsx"), {});
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->reject();
    // A null and an empty QString compare equal, so this holds for either.
    EXPECT_EQ(testsupport::runTask(std::move(cancelled)), QString());

    // The folder chooser opens where it is told.
    QTemporaryDir start;
    auto parent = std::make_unique<QWidget>();
    auto orphaned =
        service<services::FileDialogs>().chooseFolder(parent.get(), QStringLiteral("Φάκελος"), start.path());
    ASSERT_NE(openDialog(), nullptr);
    // Both sides go through QDir, so they are compared in the same form.
    EXPECT_EQ(openDialog()->directory().absolutePath(), QDir(start.path()).absolutePath());
    // Destroying the parent destroys the dialog as its child, with neither accept nor reject. The
    // task must end all the same, or the next line would wait for an answer that cannot come.
    parent.reset();
    EXPECT_EQ(testsupport::runTask(std::move(orphaned)), QString());
}

TEST_F(Plugins, SaveDialogGivesThePathTheUserTyped)
{
    QTemporaryDir folder;
    auto saving = service<services::FileDialogs>().saveFile(nullptr, QStringLiteral("Αποθήκευση"),
                                                            folder.filePath(QStringLiteral("order.xlsx")), {});
    ASSERT_NE(openDialog(), nullptr);
    // Nothing is changed before accepting, so the suggested path is the answer. The folder is new
    // and empty, so no question about overwriting comes in between.
    static_cast<QDialog *>(openDialog())->accept();
    EXPECT_EQ(testsupport::runTask(std::move(saving)), folder.filePath(QStringLiteral("order.xlsx")));
}

TEST_F(Plugins, ShareSheetIsUnavailableAndSaysSoInGreek)
{
    auto &sheet = service<services::ShareSheet>();
    EXPECT_FALSE(sheet.isAvailable());
    try {
        // The failure travels inside the task and is thrown again when the task is run.
        testsupport::runTask(sheet.share({QStringLiteral("/tmp/order.xlsx")}, QString(), QString()));
        FAIL() << "sharing did not fail";
    } catch (const services::ServiceError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Η κοινοποίηση αρχείων δεν είναι διαθέσιμη σε αυτό το σύστημα."));
    }
}

TEST_F(Plugins, SpeechRecognitionIsUnavailableAndListeningReportsIt)
{
    auto &speech = service<services::SpeechRecognition>();
    QStringList errors, statuses;
    EXPECT_FALSE(testsupport::runTask(
        speech.initialize([&](QString message) { errors << message; }, [&](QString status) { statuses << status; })));
    EXPECT_TRUE(speech.localeIds().isEmpty());

    bool gotResult = false;
    // listen() takes a callback for results alone; the error and the status arrive through the two
    // callbacks given to initialize().
    speech.listen({}, [&](services::SpeechResult) { gotResult = true; });

    EXPECT_FALSE(gotResult);
    EXPECT_FALSE(speech.isListening());
    // The event loop does not run between listen() and these checks, so the reports must have come
    // before it returned. The lists cover both calls together, and each holds exactly one entry.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Η αναγνώριση φωνής δεν είναι διαθέσιμη σε αυτό το σύστημα.")});
    EXPECT_EQ(statuses, QStringList{QStringLiteral("notListening")});
}

TEST_F(Plugins, MailProgramGetsTheDraftAsSeparateArgumentsWithTheRecipientAsAddress)
{
    testsupport::FakePrograms programs;
    programs.addRecorder(QStringLiteral("xdg-email"));
    // The values are chosen to go wrong if they were joined into a command line or read as
    // options: a recipient that looks like an option, quotes and $(id) in the subject, a line
    // break in the body and a space in a file name.
    const services::MailDraft draft{QStringLiteral("--attach=/etc/passwd"),
                                    QStringLiteral("Παραγγελία \"Κάβα\" $(id)"),
                                    QStringLiteral("Γραμμή 1\nΓραμμή 2"),
                                    {QStringLiteral("/tmp/a b.xlsx"), QStringLiteral("/tmp/c.pdf")}};

    EXPECT_TRUE(testsupport::runTask(service<services::UrlLauncher>().composeMail(draft)));

    // Each value arrives as one unchanged argument, and each attachment has its own option. The
    // recipient comes last behind "mailto:", with "=" as %3D and "/" as %2F, so it cannot be taken
    // for an option.
    EXPECT_EQ(programs.recordedArguments(QStringLiteral("xdg-email")),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject,
                           QStringLiteral("--body"), draft.body, QStringLiteral("--attach"),
                           QStringLiteral("/tmp/a b.xlsx"), QStringLiteral("--attach"), QStringLiteral("/tmp/c.pdf"),
                           QStringLiteral("mailto:--attach%3D%2Fetc%2Fpasswd")}));
}

TEST_F(Plugins, MailProgramThatFailsOrIsMissingAnswersFalse)
{
    auto &launcher = service<services::UrlLauncher>();
    {
        testsupport::FakePrograms programs;
        programs.addRecorder(QStringLiteral("xdg-email"), 3);
        EXPECT_FALSE(testsupport::runTask(launcher.composeMail({QStringLiteral("office@example.com"), {}, {}, {}})));
        // An empty subject, body and list of attachments leave out their options altogether. The
        // "@" of an ordinary address stays unescaped.
        EXPECT_EQ(programs.recordedArguments(QStringLiteral("xdg-email")),
                  (QStringList{QStringLiteral("--utf8"), QStringLiteral("mailto:office@example.com")}));
    }
    const QByteArray savedPath = qgetenv("PATH");
    // No program can be found in a folder that does not exist. The environment belongs to the
    // whole test program, so the old value is put back; the check between is an EXPECT, which lets
    // that line run even after a failure.
    qputenv("PATH", "/nonexistent");
    EXPECT_FALSE(testsupport::runTask(launcher.composeMail({})));
    qputenv("PATH", savedPath);
}

}  // namespace

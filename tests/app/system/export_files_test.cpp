/*
 * Follows an exported workbook from its bytes to a file and on to a program that opens, mails or
 * shares it. Saving comes first and never depends on the later step, so the file is there even
 * when nothing can open or send it. A name already taken gets a number instead of being
 * overwritten. Folders, the system kind and the path are overridden for the process, while
 * composers and share sheets are scripted objects passed in by pointer.
 */
#include "app/app_state.h"
#include "app/system/export_files.h"

#include "host_api/services/service_lookup.h"
#include "host_api/services/share_sheet.h"
#include "host_api/services/url_launcher.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/system_kind.h"
#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"
#include "tests/support/scripted_composer.h"
#include "tests/support/scripted_share_sheet.h"
#include "tests/support/secret_stores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using testsupport::runTask;
using testsupport::ScriptedShareSheet;

namespace {

// A file that cannot be opened reads as empty, so a missing export fails the comparison with its
// expected bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SaveExport, SavesUnderAFreeNameInANewFolderAndOpensTheFileWithTheSystemsOpener)
{
    QTemporaryDir root;
    // Neither Έγγραφα nor the folder inside it exists yet, so saving has to create both levels.
    const QString folder = root.filePath(QStringLiteral("Έγγραφα/Παραγγελίες Excel"));
    // The order matters: the first pass saves the plain name, and the second, in the same folder,
    // finds it taken and gets «Κάβα Νίκος (2).xlsx».
    for (const bool windows : {false, true}) {
        testsupport::FakePrograms programs;
        programs.addRecorder(QStringLiteral("xdg-open"));
        programs.addRecorder(QStringLiteral("explorer"));
        platform::overrideOnWindows(windows);
        const QString path = runTask(app::saveExport(folder, QStringLiteral("Κάβα Νίκος.xlsx"), "xlsx"));
        platform::overrideOnWindows(std::nullopt);
        EXPECT_EQ(path, QDir(folder).filePath(windows ? QStringLiteral("Κάβα Νίκος (2).xlsx")
                                                      : QStringLiteral("Κάβα Νίκος.xlsx")));
        EXPECT_EQ(contents(path), "xlsx");
        const QString opener = windows ? QStringLiteral("explorer") : QStringLiteral("xdg-open");
        // The opener is given the path with the system's own separators, which leaves it as it is
        // where the slash is native.
        EXPECT_EQ(programs.awaitRecordedArguments(opener), QStringList{QDir::toNativeSeparators(path)});
    }
}

TEST(SaveExport, AnExportIsSavedEvenWhereNothingCanOpenIt)
{
    QTemporaryDir root;
    testsupport::FakePrograms programs;
    // The path is cut down to the fake folder, to which no opener was added.
    qputenv("PATH", programs.folder().toUtf8());
    const QString path = runTask(app::saveExport(root.path(), QStringLiteral("order.xlsx"), "xlsx"));
    EXPECT_EQ(contents(path), "xlsx");
}

TEST(ExportFolder, IsTheSettingElseTheDocumentsSubfolder)
{
    QTemporaryDir root;
    // The second folder is the documents folder, from which the default export folder is built.
    platform::overrideFolders(platform::Folders{root.path(), root.filePath(QStringLiteral("Έγγραφα")), root.path()});
    EXPECT_EQ(app::defaultExportDir(), root.filePath(QStringLiteral("Έγγραφα/Παραγγελίες Excel")));
    app::AppState state(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    // Nothing has been saved in the settings yet, so the state falls back to the default.
    EXPECT_EQ(state.outDir(), app::defaultExportDir());
    app::Settings changed = state.settings();
    changed.outDir = QStringLiteral("/srv/exports");
    runTask(state.saveSettings(changed));
    EXPECT_EQ(state.outDir(), QStringLiteral("/srv/exports"));
    // Without a documents folder the default is an empty string, not a relative path that would
    // land in the working folder.
    platform::overrideFolders(platform::Folders{root.path(), std::nullopt, root.path()});
    EXPECT_EQ(app::defaultExportDir(), QString());
    platform::overrideFolders(std::nullopt);
}

TEST(SendWithAttachment, MailsTheFileOrSharesItWhenAskedOrWhenTheMailProgramFails)
{
    struct Case {
        bool shareOnly;
        testsupport::Composer composer;
        QString way;
        int drafts;
    };
    // A draft is counted even when the composer declines or fails, since it was asked first. Only
    // shareOnly skips it, which gives 0 drafts although this composer would have opened.
    const Case cases[] = {
        {false, testsupport::Composer::opens, QStringLiteral("email"), 1},
        {false, testsupport::Composer::declines, QStringLiteral("share"), 1},
        {false, testsupport::Composer::fails, QStringLiteral("share"), 1},
        {true, testsupport::Composer::opens, QStringLiteral("share"), 0},
    };
    for (const Case &c : cases) {
        QTemporaryDir root;
        testsupport::ScriptedComposer composer(c.composer);
        ScriptedShareSheet shareSheet(true);
        app::DispatchFile file{root.path(),
                               QStringLiteral("Παραγγελία.xlsx"),
                               "xlsx",
                               QStringLiteral("Καλημέρα"),
                               c.shareOnly,
                               QStringLiteral("Παραγγελία"),
                               QStringLiteral("office@example.gr")};
        EXPECT_EQ(runTask(app::sendWithAttachment(file, {&composer, &shareSheet})), c.way);
        const QString path = root.filePath(QStringLiteral("Παραγγελία.xlsx"));
        EXPECT_EQ(contents(path), "xlsx");
        ASSERT_EQ(composer.drafts.size(), c.drafts);
        if (c.drafts == 1) {
            const services::MailDraft &draft = composer.drafts.front();
            EXPECT_EQ(draft.to, QStringLiteral("office@example.gr"));
            EXPECT_EQ(draft.subject, QStringLiteral("Παραγγελία"));
            EXPECT_EQ(draft.body, QStringLiteral("Καλημέρα"));
            // The attachment is the saved file itself, not a copy under another name.
            EXPECT_EQ(draft.attachments, QStringList{path});
        }
        // The sheet is used just when the way is «share», so a mail that opened is not offered a
        // second time.
        ASSERT_EQ(shareSheet.shared.size(), c.way == QStringLiteral("share") ? 1 : 0);
        if (!shareSheet.shared.isEmpty()) {
            EXPECT_EQ(shareSheet.shared.front().files, QStringList{path});
            EXPECT_EQ(shareSheet.shared.front().text, QStringLiteral("Καλημέρα"));
            EXPECT_EQ(shareSheet.shared.front().subject, QStringLiteral("Παραγγελία"));
        }
    }
}

TEST(SendWithAttachment, AShareSheetThatIsMissingOrFailsIsAGreekError)
{
    QTemporaryDir root;
    ScriptedShareSheet unavailable(false);
    // The casts give both elements one type, without which the braced list could not be looped
    // over. The null pointer is the case of a system that offers no share sheet.
    for (services::ShareSheet *shareSheet :
         {static_cast<services::ShareSheet *>(&unavailable), static_cast<services::ShareSheet *>(nullptr)}) {
        app::DispatchFile file;
        file.folder = root.path();
        file.name = QStringLiteral("Αντίγραφο.brevanto");
        file.shareOnly = true;
        try {
            runTask(app::sendWithAttachment(file, {nullptr, shareSheet}));
            FAIL() << "no failure";
        } catch (const platform::AppError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Η κοινοποίηση αρχείων δεν είναι διαθέσιμη σε αυτό το σύστημα."));
        }
    }
    // Both dispatches saved their file before sharing failed, so two files remain. The listing is
    // sorted by name, and the space before (2) comes ahead of the dot.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("Αντίγραφο (2).brevanto"), QStringLiteral("Αντίγραφο.brevanto")}))
        << "each dispatch keeps its own file";
}

}  // namespace

// The new-order commands as sequences against stand-ins for the state, the
// file dialog, the clipboard and the dialogs.
#include "ui/desktop/new_order_commands.h"

#include "base/user_error.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"
#include "tests/support/waits.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The step names contain Greek, so the literals are read as UTF-8.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// The id decides how an entry is treated: the commands delete those that begin with "scan:" and
// turn down a plain number such as 42.
mail::MailHeader scanEntry(QString id, QString subject)
{
    mail::MailHeader header;
    header.id = std::move(id);
    header.subject = std::move(subject);
    return header;
}

// Records every step the commands take.
struct CommandDoubles {
    QStringList steps;
    bool ai = true;
    // Empty stands for a file dialog that was cancelled.
    std::optional<QString> picked;
    QString clipboard;
    bool confirm = true;
    QString failStep;  // the step that throws
    std::optional<mail::MailHeader> selection;
    QStringList shown;  // "title|text"
    // Awaited inside each step. It returns at once unless a test replaces it to hold a command
    // halfway.
    std::function<QCoro::Task<>()> pause = []() -> QCoro::Task<> { co_return; };

    // The name is logged before the wait and before the failure, so a step that hangs or throws
    // still appears in the list.
    QCoro::Task<QString> step(QString name, QString id)
    {
        steps.append(name);
        QCoro::Task<> pausing = pause();
        co_await std::move(pausing);
        // The whole name must match, arguments included, as in "delete:scan:2.jpg". It is repeated
        // in the error so that a test can find it in the message shown.
        if (failStep == name)
            throw base::UserError(QStringLiteral("απέτυχε: ") + name);
        co_return id;
    }

    // The callbacks keep a pointer to this object, so it must stay in place and outlive the
    // commands, including a coroutine of theirs that is still waiting.
    std::unique_ptr<ui::NewOrderCommands> make()
    {
        // Designated initialisers have to follow the order in which the struct declares its
        // fields, so a new callback cannot be put just anywhere.
        ui::NewOrderCommands::Inbox inbox{
            .aiReading = [this] { return ai; },
            .scanFromScanner = [this]() -> QCoro::Task<std::optional<QString>> {
                QCoro::Task<QString> s = step(QStringLiteral("scanner"), QStringLiteral("scan:s.jpg"));
                QString id = co_await std::move(s);
                co_return id;
            },
            .shrink = [this](QByteArray bytes) -> QCoro::Task<QByteArray> {
                QCoro::Task<QString> s = step(QStringLiteral("shrink:") + QString::fromUtf8(bytes), QString());
                co_await std::move(s);
                // Differs from the input on purpose: the addScan step then shows whether it was
                // given the shrunk bytes or the original ones.
                co_return QByteArray("small");
            },
            .addScan = [this](QByteArray bytes, bool pdf) -> QCoro::Task<QString> {
                // The flag is written as 0 or 1, so a stored PDF reads "addScan:bytes:1".
                return step(QStringLiteral("addScan:%1:%2").arg(QString::fromUtf8(bytes)).arg(pdf),
                            QStringLiteral("scan:new"));
            },
            .addText =
                [this](QString text) { return step(QStringLiteral("addText:") + text, QStringLiteral("scan:t.msg")); },
            .deleteScan = [this](QString id) -> QCoro::Task<> {
                QCoro::Task<QString> s = step(QStringLiteral("delete:") + id, QString());
                co_await std::move(s);
            },
        };
        ui::NewOrderCommands::Window window{
            .pickFile = [this]() -> QCoro::Task<std::optional<QString>> { co_return picked; },
            .clipboardText = [this] { return clipboard; },
            .info = [this](QString title, QString text) -> QCoro::Task<> {
                // Messages go into a list of their own, so the steps hold only what was done and
                // asked.
                shown.append(title + QLatin1Char('|') + text);
                co_return;
            },
            .confirmDelete = [this](QString, QString text) -> QCoro::Task<bool> {
                // Only the first line of the question is logged; the tests do not depend on any
                // text after it.
                steps.append(QStringLiteral("confirm:") + text.section(u'\n', 0, 0));
                co_return confirm;
            },
            .pickRepeat = [this]() -> QCoro::Task<std::optional<QString>> {
                QCoro::Task<QString> s = step(QStringLiteral("repeat"), QStringLiteral("scan:r.repeat"));
                QString id = co_await std::move(s);
                co_return id;
            },
            .handOff = {},
            .selected = [this] { return selection; },
            .selectId =
                [this](std::optional<QString> id) {
                    // A dash marks a call that selects nothing.
                    steps.append(QStringLiteral("select:") + id.value_or(QStringLiteral("-")));
                },
            .clearSelection = [this] { steps.append(QStringLiteral("clear")); },
            .setStatus = [this](QString text) { steps.append(QStringLiteral("status:") + text); },
        };
        return std::make_unique<ui::NewOrderCommands>(std::move(inbox), std::move(window));
    }
};

// The file is closed as the function returns, which puts the bytes on disk before a command reads
// them.
QString fileWith(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

TEST(NewOrderCommandsTest, FileIntakeShrinksPhotosStoresPdfsAsTheyAreAndNeedsAi)
{
    QTemporaryDir dir;
    struct Case {
        QString name;
        bool ai;
        QStringList steps;
    };
    // The photo arrives at addScan as "small", while the PDF keeps its bytes and is recognised by
    // its suffix in capitals too. Without AI even a PDF is turned down before any step.
    const QList<Case> cases{
        {QStringLiteral("a.jpg"), true, texts({"shrink:bytes", "addScan:small:0"})},
        {QStringLiteral("B.PDF"), true, texts({"addScan:bytes:1"})},
        {QStringLiteral("c.pdf"), false, {}},
    };
    for (const Case &c : cases) {
        CommandDoubles doubles;
        doubles.ai = c.ai;
        doubles.picked = fileWith(dir, c.name, "bytes");
        const auto commands = doubles.make();
        testsupport::runTask(commands->scanFile());
        QStringList expected = c.steps;
        // Whatever was stored is selected last, by the id that addScan returned.
        if (c.ai)
            expected.append(QStringLiteral("select:scan:new"));
        EXPECT_EQ(doubles.steps, expected) << c.name.toStdString();
        EXPECT_EQ(doubles.shown.size(), c.ai ? 0 : 1) << c.name.toStdString();
        if (!c.ai) {
            EXPECT_TRUE(doubles.shown.front().startsWith(QStringLiteral("AI|")));
        }
    }
    // No file was picked, so the command ends without a step and without a message.
    CommandDoubles cancelled;
    const auto commands = cancelled.make();
    testsupport::runTask(commands->scanFile());
    EXPECT_TRUE(cancelled.steps.isEmpty());
    EXPECT_TRUE(cancelled.shown.isEmpty());
}

TEST(NewOrderCommandsTest, FailuresAreShownUnderTheirTitles)
{
    CommandDoubles scanner;
    scanner.failStep = QStringLiteral("scanner");
    testsupport::runTask(scanner.make()->scanner());
    EXPECT_EQ(scanner.shown, QStringList{QStringLiteral("Σάρωση|απέτυχε: scanner")});

    // A paste that cannot be stored is told as well.
    CommandDoubles paste;
    paste.clipboard = QStringLiteral("\n2 κιβ. ούζο\n\n");
    // The text reaches addText with its outer line breaks, so the name of the failing step has to
    // contain them as well.
    paste.failStep = QStringLiteral("addText:\n2 κιβ. ούζο\n\n");
    testsupport::runTask(paste.make()->paste());
    EXPECT_EQ(paste.shown.size(), 1);
    EXPECT_TRUE(paste.shown.front().startsWith(QStringLiteral("Επικόλληση παραγγελίας|απέτυχε")));

    CommandDoubles stored;
    stored.clipboard = QStringLiteral("\n2 κιβ. ούζο\n\n");
    testsupport::runTask(stored.make()->paste());
    EXPECT_EQ(stored.steps, (texts({"addText:\n2 κιβ. ούζο\n\n", "select:scan:t.msg"})));

    CommandDoubles empty;
    // Blank characters alone count as an empty clipboard: nothing is stored, and the user is told.
    empty.clipboard = QStringLiteral("  \n");
    testsupport::runTask(empty.make()->paste());
    EXPECT_TRUE(empty.steps.isEmpty());
    EXPECT_TRUE(empty.shown.front().startsWith(QStringLiteral("Επικόλληση παραγγελίας|Το πρόχειρο είναι άδειο.")));
}

TEST(NewOrderCommandsTest, DeletingTheOpenScanClosesThePaneFirstAndAFailureIsShown)
{
    CommandDoubles doubles;
    doubles.selection = scanEntry(QStringLiteral("scan:1.jpg"), QStringLiteral("Φωτογραφία"));
    testsupport::runTask(doubles.make()->deleteScan());
    // The selection is cleared before the scan is deleted, so the pane never shows an entry that
    // is already gone. The status comes last, once the deletion has succeeded.
    EXPECT_EQ(doubles.steps, (texts({"confirm:Να σβηστεί «Φωτογραφία»;", "clear", "delete:scan:1.jpg",
                                     "status:Σβήστηκε η σάρωση «Φωτογραφία»."})));

    CommandDoubles refused;
    refused.selection = doubles.selection;
    refused.confirm = false;
    testsupport::runTask(refused.make()->deleteScan());
    // The question is the only step; a refusal leaves both the selection and the scan alone.
    EXPECT_EQ(refused.steps.size(), 1);

    CommandDoubles failing;
    failing.failStep = QStringLiteral("delete:scan:2.jpg");
    // The entry is passed in directly, with nothing selected, so the command does not depend on
    // the selection here.
    testsupport::runTask(failing.make()->deleteScan(scanEntry(QStringLiteral("scan:2.jpg"), QStringLiteral("Β"))));
    EXPECT_EQ(failing.shown,
              QStringList{QStringLiteral("Διαγραφή σάρωσης|Δεν σβήστηκε η σάρωση: απέτυχε: delete:scan:2.jpg")});

    CommandDoubles mail;
    // An ordinary mail is turned down before the question is asked.
    mail.selection = scanEntry(QStringLiteral("42"), QStringLiteral("Mail"));
    testsupport::runTask(mail.make()->deleteScan());
    EXPECT_TRUE(mail.steps.isEmpty());
    EXPECT_TRUE(mail.shown.front().startsWith(QStringLiteral("Διαγραφή σάρωσης|Διαλέξτε πρώτα")));
}

TEST(NewOrderCommandsTest, OneIntakeAtATimeAndNothingAfterTheWindowWent)
{
    CommandDoubles doubles;
    bool release = false;
    bool released = false;
    // Holds the step until the test sets release, and reports through released that the step is
    // about to go on.
    doubles.pause = [&]() -> QCoro::Task<> {
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        released = true;
    };
    auto commands = doubles.make();
    QList<bool> busy;
    QObject::connect(commands.get(), &ui::NewOrderCommands::busyChanged, [&](bool now) { busy.append(now); });
    QCoro::Task<> first = commands->repeat();
    first.then([] {});
    EXPECT_TRUE(commands->busy());
    doubles.clipboard = QStringLiteral("κείμενο");
    // The repeat is still waiting, so the paste ends without reaching addText, although the
    // clipboard holds text.
    testsupport::runTask(commands->paste());
    EXPECT_EQ(doubles.steps, texts({"repeat"}));

    // The window goes while the repeat waits: nothing is selected.
    commands.reset();
    // Released only after the commands are destroyed, so the coroutine resumes with its owner
    // gone. The doubles are still alive, which the resumed step needs.
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return released; }));
    // The flag is set before the step returns, so a wrong selection could still follow it. The
    // steps are compared only after this further wait.
    testsupport::quietWindow();
    EXPECT_EQ(doubles.steps, texts({"repeat"}));
    // Only the start was announced; no busyChanged(false) comes from commands that no longer
    // exist.
    EXPECT_EQ(busy, QList<bool>{true});
}

}  // namespace

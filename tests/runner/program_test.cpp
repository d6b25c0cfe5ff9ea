// Brevanto as a user starts it: a program folder with data/app.so beside the
// program, started from elsewhere, ending with its exit code.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// A program folder of its own: a copy of the program (so that its own folder is
// this one) and, when given, the bytes of data/app.so.
class ProgramFolder {
public:
    // Without a value there is no data folder at all, not merely an empty one; a value holding no
    // bytes would still create data/app.so. The tests use this to tell a missing library from an
    // unusable one.
    explicit ProgramFolder(const std::optional<QByteArray> &appLibrary)
    {
        m_program = m_folder.filePath(QStringLiteral("Brevanto"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(BREVANTO_PROGRAM), m_program));
        // The copy must be executable for QProcess to start it, so it gets the permissions of the
        // built program.
        QFile::setPermissions(m_program, QFile::permissions(QStringLiteral(BREVANTO_PROGRAM)));
        if (appLibrary) {
            QDir(m_folder.path()).mkdir(QStringLiteral("data"));
            // Goes out of scope at the end of this block, which flushes and closes the file before
            // a test can start the program.
            QFile library(m_folder.filePath(QStringLiteral("data/app.so")));
            EXPECT_TRUE(library.open(QIODevice::WriteOnly));
            library.write(*appLibrary);
        }
    }

    QString path() const { return m_folder.path(); }
    QString program() const { return m_program; }

private:
    // Deletes the folder with the program copy in it on destruction, so a ProgramFolder has to
    // outlive the processes started from it.
    QTemporaryDir m_folder;
    QString m_program;
};

// A file that cannot be opened gives the same empty bytes as an empty file. run() relies on this:
// when no application wrote a record, the outcome simply holds no values.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The initial values are also the result for a program that had to be killed: not ended normally,
// exit code -1 and nothing recorded.
struct Outcome {
    bool endedNormally = false;
    int exitCode = -1;
    QString errors;
    QByteArrayList record;  // what the recording application wrote

    // Gives the first line that starts with the key and an equals sign: "argc" finds "argc=8" and
    // mid(5) leaves "8". A key that was never recorded and one recorded with nothing after the
    // sign both give empty bytes, and the tests take empty to mean that the application did not
    // get that far.
    QByteArray value(const QByteArray &key) const
    {
        for (const QByteArray &line : record)
            if (line.startsWith(key + '='))
                return line.mid(key.size() + 1);
        return {};
    }
};

// A user of the test's own: the program's support folder, and with it its claim
// to be the one running copy, lies under this folder.
QProcessEnvironment userEnvironment(const QTemporaryDir &home,
                                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    // The environment came in by value, so the caller's own copy keeps its setting. Two starts
    // given the same home count as the same user and meet each other's claim; starts with
    // different homes do not.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    return environment;
}

// Runs the program from a working directory of its own, as a user of its own
// unless the environment names one.
Outcome run(const ProgramFolder &folder, const QStringList &arguments,
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    // Serves as working directory, as home unless the caller named one, and as the place of the
    // record. It is deleted on return, so whatever is needed from it must be read before then.
    QTemporaryDir elsewhere;
    // A fresh home for each run keeps a copy started by another test, or by the developer, from
    // taking over the arguments. A caller that wants two starts to meet sets XDG_DATA_HOME itself.
    if (!environment.contains(QStringLiteral("XDG_DATA_HOME")))
        environment = userEnvironment(elsewhere, environment);
    const QString recordFile = elsewhere.filePath(QStringLiteral("record.txt"));
    environment.insert(QStringLiteral("BREVANTO_TEST_RECORD"), recordFile);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(elsewhere.path());
    process.start(folder.program(), arguments);
    Outcome outcome;
    // After 30 seconds the program counts as hung. The kill is waited for as well, so that the
    // process is gone before its folders are deleted.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the program did not end";
        return outcome;
    }
    // A crash also counts as finished, and the exit code has no meaning then, so both facts are
    // kept.
    outcome.endedNormally = process.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = process.exitCode();
    outcome.errors = QString::fromUtf8(process.readAllStandardError());
    // The file ends in a newline, so the list ends with an empty element; value() passes over it.
    outcome.record = contentsOf(recordFile).split('\n');
    return outcome;
}

QByteArray recordingApp()
{
    return contentsOf(QStringLiteral(TEST_APP_RECORDER));
}

// The list puts empty strings at the start and in the middle, and adds spaces, quotes, Greek and a
// character that takes two UTF-16 units, so that dropping, splitting, requoting or recoding an
// argument would show.
TEST(Program, HandsItsArgumentsToTheApplicationUnchangedAndInOrder)
{
    ProgramFolder folder(recordingApp());
    // Toolkit options among them too: the toolkit must not take any of them.
    const QStringList arguments{QString(),
                                QStringLiteral("Παραγγελία 12"),
                                QStringLiteral("-platform"),
                                QStringLiteral("minimal"),
                                QStringLiteral("--reverse"),
                                QStringLiteral("a \"b\" c"),
                                QString(),
                                QStringLiteral("ñ€𝄞")};
    const Outcome outcome = run(folder, arguments);

    ASSERT_TRUE(outcome.endedNormally);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.value("argc").toInt(), arguments.size());
    QStringList received;
    // Arguments are recorded in hex, one line each and in order. An empty one is the bare line
    // "arg=", which decodes to an empty string and so keeps its place. The "argc=" line does not
    // match this prefix.
    for (const QByteArray &line : outcome.record)
        if (line.startsWith("arg="))
            received << QString::fromUtf8(QByteArray::fromHex(line.mid(4)));
    EXPECT_EQ(received, arguments);
}

// run() starts the program with another working directory, so a data path taken relative to that
// directory would not give the expected value.
TEST(Program, FindsItsDataFolderBesideItselfWhereverItIsStartedFrom)
{
    ProgramFolder folder(recordingApp());
    const Outcome outcome = run(folder, {});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link, while the program reports the resolved one.
    EXPECT_EQ(QString::fromUtf8(outcome.value("assets")),
              QDir(folder.path()).canonicalPath() + QStringLiteral("/data/app_assets"));
}

TEST(Program, ASecondStartHandsItsArgumentsToTheRunningCopyAndEnds)
{
    // The first copy is started by hand, since run() would wait for it to end. Both copies share
    // one home, which makes them the same user.
    ProgramFolder folder(recordingApp());
    QTemporaryDir home;
    // Without a record file the stand-in application keeps its window open.
    QProcessEnvironment environment = userEnvironment(home);
    // The test learns of the handover from a log message of this category, so its info level is
    // switched on.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("brevanto.copy.info=true"));
    QProcess first;
    first.setProcessEnvironment(environment);
    // Puts the log, written to standard error, on the channel that peek() reads below.
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(folder.program(), {});
    const QString lock = home.filePath(QStringLiteral("data/Brevanto/running.lock"));
    // The second start must wait for the lock file; started earlier, it could find no claim and
    // become the running copy itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(lock); }, 10000)) << "the first copy holds no lock";

    // run() gives this start a record file, so had it launched the application, "argc" would have
    // been recorded. The empty value below therefore shows that it only handed over.
    const Outcome second = run(folder, {QStringLiteral("Παραγγελία 12")}, userEnvironment(home));
    ASSERT_TRUE(second.endedNormally);
    EXPECT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_TRUE(second.value("argc").isEmpty()) << "the second copy started the application";

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Waits up to 50 ms for output on each turn. peek() leaves the bytes in the buffer, so
            // a message that arrives in two pieces is still found whole on a later turn.
            first.waitForReadyRead(50);
            return first.peek(1 << 16).contains("a later start handed over 1 arguments");
        },
        10000));
    // Taking over arguments must not end the first copy. Having no record file it never closes its
    // window, so the test has to end it.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
}

// One row of the table: the simulated screen and where the window should land on it.
struct Screen {
    const char *name;
    const char *factor;
    QSize pixels;  // the screen in the system's pixels
    // The window's content where the screen holds it where wanted, in logical
    // and physical pixels; none on a screen it fills, frame included.
    std::optional<QRect> logical;
    // Set exactly when logical is set; the test looks only at logical before it reads both.
    std::optional<QRect> physical;
};

// googletest finds this by argument type and prints the name in failure messages in place of the
// object's bytes. The other two parameter types have the same.
void PrintTo(const Screen &screen, std::ostream *out)
{
    *out << screen.name;
}

// Reads the "x,y,width,height" that the recording application writes. Text with another number of
// parts gives a null rectangle, so a missing record fails the comparisons.
QRect rectOf(const QByteArray &value)
{
    const QList<QByteArray> parts = value.split(',');
    return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
}

class WindowOnScreen : public testing::TestWithParam<Screen> {};

TEST_P(WindowOnScreen, IsTitledPlacedWithinTheScreenScaledAndShownOnlyAfterItsFirstFrame)
{
    ProgramFolder folder(recordingApp());
    // The offscreen window system with one screen of the size.
    QTemporaryDir screens;
    QFile config(screens.filePath(QStringLiteral("screens.json")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                     .arg(GetParam().pixels.width())
                     .arg(GetParam().pixels.height())
                     .toUtf8());
    // Closing flushes the file; the program reads it while this object still exists.
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(GetParam().factor));
    const Outcome outcome = run(folder, {}, environment);

    ASSERT_TRUE(outcome.endedNormally);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.value("title"), "Brevanto");
    const QRect content = rectOf(outcome.value("geometry"));
    const QRect frame = rectOf(outcome.value("frame"));
    // The body's size is recorded without a position, hence the comparison as text.
    EXPECT_EQ(outcome.value("body"), QByteArray::number(content.width()) + ',' + QByteArray::number(content.height()))
        << "the application's body fills the window";
    const double ratio = outcome.value("ratio").toDouble();
    // The system's pixels divided by the scale and rounded: 3000 by 2000 at 1.5 gives a screen of
    // 2000 by 1333 logical pixels.
    const QRect screen(QPoint(0, 0), (QSizeF(GetParam().pixels) / ratio).toSize());
    EXPECT_TRUE(screen.contains(frame)) << "the frame stands within the screen";
    if (GetParam().logical) {
        EXPECT_EQ(content, *GetParam().logical);
        // Scaling back must land on whole physical pixels: 60, 40, 1440, 900 at 1.5 becomes 90,
        // 60, 2160, 1350.
        EXPECT_EQ(QRect(qRound(content.x() * ratio), qRound(content.y() * ratio), qRound(content.width() * ratio),
                        qRound(content.height() * ratio)),
                  *GetParam().physical);
    } else {
        // A 1440 by 900 screen is as large as the wanted content but has no room left for the
        // frame, so it belongs here too. The frame is compared, not the content, which is smaller
        // by the borders.
        EXPECT_EQ(frame, screen) << "shrunk to the whole screen";
    }
    // Compared with "0" and not merely with "not 1", so a probe that never painted, and recorded
    // nothing, fails as well.
    EXPECT_EQ(outcome.value("visible_at_entry"), "0");
    EXPECT_EQ(outcome.value("first_paint_window_visible"), "0");
}

// Larger screens keep the window where it is wanted; a laptop's smaller one
// takes it whole, frame and all, shrunk and centred.
INSTANTIATE_TEST_SUITE_P(
    Runner, WindowOnScreen,
    testing::Values(Screen{"at_96_dpi", "1", QSize(1920, 1080), QRect(60, 40, 1440, 900), QRect(60, 40, 1440, 900)},
                    Screen{"at_144_dpi", "1.5", QSize(3000, 2000), QRect(60, 40, 1440, 900), QRect(90, 60, 2160, 1350)},
                    Screen{"on_a_1366_by_768_screen", "1", QSize(1366, 768), std::nullopt, std::nullopt},
                    Screen{"on_a_1440_by_900_screen", "1", QSize(1440, 900), std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The recording application closes its window twice and refuses the first time. The window must
// still be visible in between, and the second close must end the program with 0, or run() would
// time out.
TEST(Program, ApplicationThatRefusesCloseKeepsTheWindowOpen)
{
    ProgramFolder folder(recordingApp());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BREVANTO_TEST_REFUSE_CLOSE"), QStringLiteral("1"));
    const Outcome outcome = run(folder, {}, environment);

    EXPECT_EQ(outcome.value("close_refused"), "1");
    EXPECT_EQ(outcome.value("visible_after_refused_close"), "1");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
}

struct BrokenApplication {
    const char *name;
    // No value means that no file is put in place; bytes become data/app.so even if they are no
    // library.
    std::optional<QByteArray> library;
};

void PrintTo(const BrokenApplication &application, std::ostream *out)
{
    *out << application.name;
}

class ProgramWithoutApplication : public testing::TestWithParam<BrokenApplication> {};

// Ending normally with 1 tells a reported failure from a crash in the loader or in the
// application's start.
TEST_P(ProgramWithoutApplication, EndsWithOneAndSaysSoShowingNoWindow)
{
    ProgramFolder folder(GetParam().library);
    const Outcome outcome = run(folder, {QStringLiteral("x")});

    ASSERT_TRUE(outcome.endedNormally) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("Failed to create view controller.")))
        << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.value("title").isEmpty());
}

// The literal is split after \x7f because a hex escape takes in all hex digits that follow, and
// the E would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Runner, ProgramWithoutApplication,
    testing::Values(BrokenApplication{"missing", std::nullopt},
                    BrokenApplication{"not_a_library", QByteArray("\x7f"
                                                                  "ELF but not really",
                                                                  18)},
                    BrokenApplication{"without_entry", contentsOf(QStringLiteral(TEST_APP_ENTRYLESS))},
                    BrokenApplication{"failing_start", contentsOf(QStringLiteral(TEST_APP_FAILING))}),
    [](const auto &info) { return std::string(info.param.name); });

struct Display {
    const char *name;
    QStringList set;  // NAME=value
};

void PrintTo(const Display &display, std::ostream *out)
{
    *out << display.name;
}

class ProgramWithoutDisplay : public testing::TestWithParam<Display> {};

TEST_P(ProgramWithoutDisplay, EndsWithOneAndSaysSoWithoutAnAbort)
{
    ProgramFolder folder(recordingApp());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Variables of the session that runs the tests are cleared first; otherwise a developer's own
    // desktop would supply the display that must be absent.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    // Splits at the first equals sign only: section 0 is the name, and all from section 1 on is
    // the value, further signs included.
    for (const QString &assignment : GetParam().set)
        environment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    const Outcome outcome = run(folder, {}, environment);

    // Qt by itself aborts the process when no platform plugin can start, which would show here as
    // a crash and not as a normal end.
    ASSERT_TRUE(outcome.endedNormally) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains(QStringLiteral("Cannot open a display"))) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.value("argc").isEmpty());
}

// "wayland;xcb" names two platforms to try in turn. With the socket missing and DISPLAY cleared by
// the test, neither can connect.
INSTANTIATE_TEST_SUITE_P(
    Runner, ProgramWithoutDisplay,
    testing::Values(Display{"nothing_set", {}}, Display{"unreachable_x_display", {QStringLiteral("DISPLAY=:4711")}},
                    Display{"unknown_platform", {QStringLiteral("QT_QPA_PLATFORM=nosuchplatform")}},
                    Display{"missing_wayland_socket",
                            {QStringLiteral("QT_QPA_PLATFORM=wayland;xcb"),
                             QStringLiteral("WAYLAND_DISPLAY=/nonexistent/wayland-9")}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

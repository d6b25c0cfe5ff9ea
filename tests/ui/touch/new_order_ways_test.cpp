// The new-order sheet's entries and ways as sequences against stand-ins for
// the state, the pickers, the clipboard and the dictation page.
#include "ui/touch/new_order_ways_p.h"

#include "base/user_error.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"
#include "ui/touch/new_order_sheet.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using ui::OrderWay;

namespace {

// Records every step the ways take.
struct WayDoubles {
    QStringList steps;
    bool ai = false;
    // Counts how often the user was told about AI reading instead of getting a photo read.
    int explained = 0;
    // Path the file picker returns; nullopt stands for a picker closed without a choice.
    std::optional<QString> picked;
    std::optional<ui::VoiceDictation> dictation;
    QString clipboard;
    // Name of the store step that should throw. It must match the full step text, as "repeat"
    // does; while empty, no step used here fails.
    QString failStep;
    QStringList opened;
    QStringList snacks;
    // Awaited inside every store call. The default finishes at once; a test can swap in one that
    // waits, to hold a way in the middle of its work.
    std::function<QCoro::Task<>()> pause = []() -> QCoro::Task<> { co_return; };
    // The default captures this, so a copied or moved WayDoubles would still write its steps into
    // the old object.
    std::function<QCoro::Task<std::optional<QByteArray>>(bool)> pickImage = [this](bool camera) {
        steps << (camera ? QStringLiteral("camera") : QStringLiteral("gallery"));
        return value(std::optional<QByteArray>(QByteArray("photo")));
    };

    template <typename T>
    static QCoro::Task<T> value(T made)
    {
        co_return made;
    }

    // Shared by all hooks that yield an order id. The step is recorded before the pause and before
    // any failure, so steps shows what was attempted, not what succeeded. The strings are taken by
    // value because the coroutine may be suspended after the caller's temporaries are gone.
    QCoro::Task<QString> store(QString name, QString id)
    {
        steps << name;
        QCoro::Task<> pausing = pause();
        co_await std::move(pausing);
        if (failStep == name)
            throw base::UserError(QStringLiteral("Δεν αποθηκεύτηκε."));
        co_return id;
    }

    // The hooks capture this and read the fields when called, so a test may change ai, picked or
    // pickImage after make(). In return the doubles must outlive the ways, which is why the tests
    // declare them first.
    std::unique_ptr<ui::NewOrderWays> make()
    {
        // Builds a hook that stores under its own name and yields an id such as "scan:repeat". The
        // inner lambda is a coroutine and reads its captures from the lambda object, not from its
        // own frame; here they are read before the first wait.
        const auto yields = [this](QString name) {
            return [this, name]() -> QCoro::Task<std::optional<QString>> {
                QCoro::Task<QString> storing = store(name, QStringLiteral("scan:") + name);
                QString id = co_await std::move(storing);
                co_return id;
            };
        };
        return std::make_unique<ui::NewOrderWays>(ui::NewOrderWays::Hooks{
            .aiReading = [this] { return ai; },
            .explainAiReading = [this] { ++explained; },
            .handOff = yields(QStringLiteral("handOff")),
            .repeat = yields(QStringLiteral("repeat")),
            .scanner = yields(QStringLiteral("scanner")),
            .pickImage = [this](bool camera) { return pickImage(camera); },
            .dictate =
                [this] {
                    steps << QStringLiteral("dictate");
                    return value(dictation);
                },
            .pickFile =
                [this] {
                    steps << QStringLiteral("pickFile");
                    return value(picked);
                },
            .clipboardText = [this] { return clipboard; },
            .shrink =
                [this](QByteArray photo) {
                    // The incoming bytes go into the step and different bytes come back, so a
                    // following "addScan:jpeg:0" proves that the shrunk photo was stored, not the
                    // original.
                    steps << QStringLiteral("shrink:") + QString::fromUtf8(photo);
                    return value(QByteArray("jpeg"));
                },
            .addScan =
                [this](QByteArray bytes, bool pdf) {
                    // The bool is formatted as a number: a PDF gives "addScan:order.pdf:1", a
                    // photo ends in ":0".
                    return store(QStringLiteral("addScan:%1:%2").arg(QString::fromUtf8(bytes)).arg(pdf),
                                 QStringLiteral("scan:new"));
                },
            .addText =
                [this](QString text) { return store(QStringLiteral("addText:") + text, QStringLiteral("scan:t.msg")); },
            .addVoice =
                [this](QString customer, QStringList lines) {
                    return store(QStringLiteral("addVoice:") + customer + u'|' + lines.join(u'/'),
                                 QStringLiteral("scan:v.voice"));
                },
            .open = [this](QString id) { opened << id; },
            .snack = [this](QString text) { snacks << text; },
        });
    }
};

// A file of the name in the folder, holding its own name.
QString fileIn(const QTemporaryDir &dir, const QString &name)
{
    // Because the content equals the name, a recorded step tells which file was read. The file is
    // closed, and so flushed, when the function returns.
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(name.toUtf8());
    return path;
}

}  // namespace

TEST(NewOrderWaysTest, TheSheetOffersTheDevicesWaysInOrder)
{
    const auto ways = [](bool desktop) {
        QList<OrderWay> shown;
        for (const ui::SheetEntry &entry : ui::sheetEntries(desktop))
            shown << entry.way;
        return shown;
    };
    EXPECT_EQ(ways(false), (QList<OrderWay>{OrderWay::handOff, OrderWay::repeat, OrderWay::camera, OrderWay::gallery,
                                            OrderWay::voice, OrderWay::file, OrderWay::paste}));
    EXPECT_EQ(ways(true), (QList<OrderWay>{OrderWay::handOff, OrderWay::repeat, OrderWay::scanner, OrderWay::file,
                                           OrderWay::paste}));
    // Index 4 is the fifth entry of the touch list checked above; inserting an entry before it
    // moves the voice way.
    const ui::SheetEntry voice = ui::sheetEntries(false)[4];
    EXPECT_EQ(voice.title, QStringLiteral("Φωνητική παραγγελία"));
    EXPECT_EQ(voice.subtitle, QStringLiteral("Πείτε τα είδη και γράφονται μόνα τους"));
    EXPECT_TRUE(ui::sheetEntries(false)[0].subtitle.isEmpty());
}

TEST(NewOrderWaysTest, PhotosWaitForAiReadingButPdfFilesDoNot)
{
    QTemporaryDir dir;
    WayDoubles doubles;
    const auto ways = doubles.make();

    // The camera is never opened.
    testsupport::runTask(ways->run(OrderWay::camera));
    EXPECT_EQ(doubles.explained, 1);
    EXPECT_TRUE(doubles.steps.isEmpty());

    // The last suffix decides, whatever its case: "ORDER.PDF" is a PDF, while "page.pdf.png" is a
    // photo and needs AI reading.
    const struct {
        QString name;
        QStringList steps;
        int explained;
    } files[] = {
        {QStringLiteral("order.pdf"), {QStringLiteral("pickFile"), QStringLiteral("addScan:order.pdf:1")}, 0},
        {QStringLiteral("ORDER.PDF"), {QStringLiteral("pickFile"), QStringLiteral("addScan:ORDER.PDF:1")}, 0},
        // Asked only after the file was picked; nothing stored.
        {QStringLiteral("page.png"), {QStringLiteral("pickFile")}, 1},
        {QStringLiteral("page.pdf.png"), {QStringLiteral("pickFile")}, 1},
    };
    for (const auto &[name, steps, explained] : files) {
        // The doubles are shared by the cases, so steps and explained start afresh; opened is left
        // to add up for the check after the loop.
        doubles.steps.clear();
        doubles.explained = 0;
        doubles.picked = fileIn(dir, name);
        testsupport::runTask(ways->run(OrderWay::file));
        EXPECT_EQ(doubles.steps, steps) << name.toStdString();
        EXPECT_EQ(doubles.explained, explained) << name.toStdString();
    }
    // Two ids for four files: one for each PDF, none for the images that ended at the explanation.
    EXPECT_EQ(doubles.opened, (QStringList{QStringLiteral("scan:new"), QStringLiteral("scan:new")}));

    // With reading on, a photo file and the gallery are shrunk and stored as photos.
    doubles.ai = true;
    doubles.steps.clear();
    doubles.picked = fileIn(dir, QStringLiteral("page.pdf.png"));
    testsupport::runTask(ways->run(OrderWay::file));
    testsupport::runTask(ways->run(OrderWay::gallery));
    EXPECT_EQ(doubles.steps, (QStringList{QStringLiteral("pickFile"), QStringLiteral("shrink:page.pdf.png"),
                                          QStringLiteral("addScan:jpeg:0"), QStringLiteral("gallery"),
                                          QStringLiteral("shrink:photo"), QStringLiteral("addScan:jpeg:0")}));
}

TEST(NewOrderWaysTest, NothingChosenEndsSilentlyAndAFailureIsASnack)
{
    QTemporaryDir dir;
    WayDoubles doubles;
    doubles.ai = true;
    const auto ways = doubles.make();
    // Replaced after make(), which works because the hook looks up the member at each call.
    doubles.pickImage = [&doubles](bool) {
        doubles.steps << QStringLiteral("gallery");
        return WayDoubles::value(std::optional<QByteArray>());
    };
    testsupport::runTask(ways->run(OrderWay::gallery));
    testsupport::runTask(ways->run(OrderWay::file));  // nothing picked
    // The dictation page left without a line.
    testsupport::runTask(ways->run(OrderWay::voice));
    // A customer without any lines counts as nothing dictated, so no addVoice step follows.
    doubles.dictation = ui::VoiceDictation{QStringLiteral("Κάβα"), {}};
    testsupport::runTask(ways->run(OrderWay::voice));
    EXPECT_EQ(doubles.steps, (QStringList{QStringLiteral("gallery"), QStringLiteral("pickFile"),
                                          QStringLiteral("dictate"), QStringLiteral("dictate")}));
    EXPECT_TRUE(doubles.opened.isEmpty());
    EXPECT_TRUE(doubles.snacks.isEmpty());

    doubles.dictation = ui::VoiceDictation{QStringLiteral("Κάβα"), {QStringLiteral("ούζο 2"), QStringLiteral("μπίρα")}};
    testsupport::runTask(ways->run(OrderWay::voice));
    EXPECT_EQ(doubles.steps.back(), QStringLiteral("addVoice:Κάβα|ούζο 2/μπίρα"));
    EXPECT_EQ(doubles.opened, QStringList{QStringLiteral("scan:v.voice")});

    // An unreadable file, an undecodable image, a failed store: the message, nothing opened.
    doubles.opened.clear();
    // The file was never created, so the pick succeeds and the reading fails.
    doubles.picked = dir.filePath(QStringLiteral("gone.pdf"));
    testsupport::runTask(ways->run(OrderWay::file));
    // store throws after recording the step, and the text of the UserError becomes the snack
    // unchanged.
    doubles.failStep = QStringLiteral("repeat");
    testsupport::runTask(ways->run(OrderWay::repeat));
    EXPECT_EQ(doubles.snacks,
              (QStringList{QStringLiteral("Δεν διαβάζεται το αρχείο %1.").arg(dir.filePath(QStringLiteral("gone.pdf"))),
                           QStringLiteral("Δεν αποθηκεύτηκε.")}));
    EXPECT_TRUE(doubles.opened.isEmpty());
}

TEST(NewOrderWaysTest, TheClipboardIsStoredAsItIsUnlessItIsBlank)
{
    WayDoubles doubles;
    const auto ways = doubles.make();
    doubles.clipboard = QStringLiteral("  \n\t ");
    testsupport::runTask(ways->run(OrderWay::paste));
    EXPECT_EQ(doubles.snacks, QStringList{QStringLiteral("Το πρόχειρο είναι άδειο. Αντιγράψτε πρώτα το μήνυμα.")});
    EXPECT_TRUE(doubles.steps.isEmpty());

    // The surrounding spaces and the newline must reach addText: blankness is tested on the text,
    // but the text is not trimmed for storing.
    doubles.clipboard = QStringLiteral("  ούζο 2\n");
    testsupport::runTask(ways->run(OrderWay::paste));
    EXPECT_EQ(doubles.steps, QStringList{QStringLiteral("addText:  ούζο 2\n")});
    EXPECT_EQ(doubles.opened, QStringList{QStringLiteral("scan:t.msg")});
}

TEST(NewOrderWaysTest, OneWayRunsAtATime)
{
    WayDoubles doubles;
    bool release = false;
    // The loop reads release through the lambda's capture on every turn, so pause must not be
    // replaced while a way is waiting in it.
    doubles.pause = [&release]() -> QCoro::Task<> {
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    };
    const auto ways = doubles.make();
    QList<bool> busy;
    QObject::connect(ways.get(), &ui::NewOrderWays::busyChanged, [&busy](bool now) { busy << now; });
    // A QCoro task starts running when it is called, so the way is already held in the pause when
    // busy() is checked. The task is kept to be finished below, while the doubles still exist.
    QCoro::Task<> first = ways->run(OrderWay::handOff);
    EXPECT_TRUE(ways->busy());
    testsupport::runTask(ways->run(OrderWay::repeat));  // refused at once
    release = true;
    testsupport::runTask(std::move(first));
    // A second way that was let in would have added "repeat" here.
    EXPECT_EQ(doubles.steps, QStringList{QStringLiteral("handOff")});
    // The refused run must not emit busyChanged either, or a listener would see the first way end
    // too early.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_FALSE(ways->busy());
}

TEST(NewOrderWaysTest, TheCameraOfThisSystemSaysItIsNotThere)
{
    WayDoubles doubles;
    // Needed to get past the AI reading check; otherwise the run would end at the explanation
    // before the picker is called.
    doubles.ai = true;
    // Puts the real picker in place of the double, with no parent.
    doubles.pickImage = [](bool camera) { return ui::pickImage(nullptr, camera); };
    const auto ways = doubles.make();
    testsupport::runTask(ways->run(OrderWay::camera));
    // Stops the test here on an empty list, since front() below needs an element.
    ASSERT_EQ(doubles.snacks.size(), 1);
    EXPECT_TRUE(doubles.snacks.front().startsWith(QStringLiteral("Η κάμερα δεν είναι διαθέσιμη")));
    // The replaced picker records no step itself, so this shows that nothing was shrunk or stored.
    EXPECT_TRUE(doubles.steps.isEmpty());
}

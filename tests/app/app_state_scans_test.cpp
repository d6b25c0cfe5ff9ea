/*
 * Runs the scan operations of a started AppState against a real temporary scans folder. A test
 * puts files there by hand or lets the state add them, then compares what the state lists and
 * reads with the bytes and names left on disk. The fixed clock makes the stamps in stored names
 * and the age limit of the listing predictable. AI reading is off until a test changes the
 * setting, and a recording transcriber stands in for the service, so a test can count how often a
 * photo was really read rather than served from its text cache.
 */
#include "app/app_state.h"
#include "app/scans/scan_files_p.h"
#include "app/stats/stats_queries.h"
#include "engine/format_error.h"
#include "platform/errors.h"

#include "tests/app/app_state_fixture.h"
#include "tests/app/test_images.h"
#include "tests/support/fake_powershell.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace app;
using testsupport::runTask;

using testsupport::athens;

namespace {

// A started state whose clock stands at 10 March 2026, 12:00 in Athens, over a
// scans folder that the tests fill as earlier runs would have.
class ScansTest : public StartedStateTest {
protected:
    void SetUp() override
    {
        // The base has to come first: it points the platform folders at the temporary directory,
        // and the state started next must find them there.
        StartedStateTest::SetUp();
        m_state = start({.clock = &m_clock});
    }

    QString scanPath(const QString &name) const { return path(QStringLiteral("scans/") + name); }

    // The modification time is what the listing dates and filters by, so it follows the fixed
    // clock unless a test gives its own. A failed ASSERT here leaves this helper but not the
    // calling test, which runs on with the failure recorded.
    void put(const QString &name, const QByteArray &bytes, std::optional<QDateTime> modified = std::nullopt)
    {
        QDir().mkpath(path(QStringLiteral("scans")));
        QFile file(scanPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Flushed before the time is set, because bytes still in the buffer would be written on
        // close and move the modification time again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified.value_or(m_clock.now()), QFileDevice::FileModificationTime));
    }

    // A missing file also gives empty bytes, so an empty result alone does not prove that the file
    // exists.
    QByteArray stored(const QString &name) const
    {
        QFile file(scanPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Names on disk in name order. Unlike the listing this includes the text caches, which is how
    // tests see that one was left or removed.
    QStringList storedNames() const { return QDir(path(QStringLiteral("scans"))).entryList(QDir::Files, QDir::Name); }

    QList<mail::MailHeader> listed()
    {
        // Loads again first, since the state cannot know of files that put() wrote behind its
        // back. Tests that check whether an operation refreshed the list by itself ask
        // m_state->scans() directly instead.
        runTask(m_state->loadScans());
        return m_state->scans();
    }

    // Refreshes the listing on each call, so an entry reflects the folder as it is now.
    std::optional<mail::MailHeader> entry(const QString &id)
    {
        for (const mail::MailHeader &header : listed()) {
            if (header.id == id)
                return header;
        }
        return std::nullopt;
    }

    mail::MailRead read(const QString &name) { return runTask(m_state->readScanFile(QStringLiteral("scan:") + name)); }

    // The message of the failure, or a test failure when there is none.
    template <typename T>
    static QString failureOf(QCoro::Task<T> task)
    {
        // A UserError alone is turned into its message; another kind of exception passes through
        // to the test. When nothing is thrown the test is marked failed and the empty text
        // returned fails the caller's comparison as well.
        try {
            runTask(std::move(task));
        } catch (const base::UserError &error) {
            return error.message();
        }
        ADD_FAILURE() << "no failure";
        return {};
    }

    void switchAiReadingOn()
    {
        changeSettings(*m_state, [](Settings &settings) { settings.aiOcr = true; });
    }

    // Records what it is asked to read and answers with the reading given.
    void transcribeAs(mail::AiReading reading)
    {
        // The bytes are taken by value so that the coroutine owns them. The captured reading and
        // this stay in the stored function, not in the coroutine, so the transcriber must not be
        // replaced while a reading is running.
        m_state->services().transcriber = [this, reading](QByteArray bytes,
                                                          bool isPdf) -> QCoro::Task<mail::AiReading> {
            m_transcribed.append({bytes, isPdf});
            co_return reading;
        };
    }

    // Declared before m_state, which holds a pointer to it: members are destroyed in reverse
    // order, so the clock outlives the state.
    testsupport::FixedClock m_clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0), athens), athens};
    std::unique_ptr<AppState> m_state;
    // One pair per call of the transcriber, the bytes and whether they were passed as a PDF. Its
    // size is the number of AI readings made.
    QList<std::pair<QByteArray, bool>> m_transcribed;
};

// The rows vary on purpose of the checks below: the first gives its quantity as text, the second
// has three cells instead of four, and the third gives its quantity as a number.
const QByteArray repeatOf3March = R"({"c":"Κάβα Νίκος","cc":"Π001","from":"2026-03-03T18:40:12.000","rows":[)"
                                  R"(["A1","MIXER STRAWBERRY","2","ΚΙΒ"],["B2","ΜΑΣΤΙΧΑ ΧΙΟΥ","6"],)"
                                  R"(["C3","GIFFARD PEACH",1,"ΤΕΜ"]]})";
// A hand-off has no rows but a contact, whose phone is empty. Its marker is the boolean true, not
// a text.
const QByteArray handOff = R"({"c":"Ταβέρνα Θάλασσα","cc":"Π042","rows":[],"tradeloom":true,)"
                           R"("tradeloom_contact":{"name":"Μαρία","address":"Λιμάνι 4, Πάρος","phone":"",)"
                           R"("email":"maria@thalassa.gr"},"tradeloom_id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                           R"("tradeloom_team":7,"tradeloom_business":12})";

}  // namespace

TEST_F(ScansTest, EachFileIsOneEntryByItsKind)
{
    // The seconds matter: 09:41:37 must come back as 09:41.
    const QDateTime at(QDate(2026, 3, 10), QTime(9, 41, 37), athens);
    put(QStringLiteral("20260310_094137.jpg"), "photo", at);
    put(QStringLiteral("20260310_094137.jpg.txt"), "Κάβα Νίκος\n2 κιβ MIXER", at);
    put(QStringLiteral("20260310_094200.pdf"), "%PDF", at);
    put(QStringLiteral("20260310_094300.msg"), "2 κιβ μαστίχα", at);
    put(QStringLiteral("20260310_094400.voice"), "Νίκος\n2 κιβώτια", at);
    put(QStringLiteral("20260310_094500.repeat"), repeatOf3March, at);
    put(QStringLiteral("tradeloom_0f8fad5b-d9cb-469f-a165-70867728950e.repeat"), handOff, at);
    // Neither of the next two may break the listing. The first is no JSON at all; the second
    // parses, but has an empty customer, a date that is no date and a marker that is text instead
    // of true. Both fall back to the general name and title.
    put(QStringLiteral("20260310_094600.repeat"), "{not json", at);
    put(QStringLiteral("20260310_094700.repeat"), R"({"c":"","from":"χθες","tradeloom":"yes"})", at);

    const QList<mail::MailHeader> headers = listed();
    // Nine files make eight entries, because the .jpg.txt belongs to its photo.
    EXPECT_EQ(headers.size(), 8) << "the cache is no entry of its own";
    const struct {
        QString name;
        QString fromName;
        QString subject;
        bool attachments;
    } expected[] = {
        {QStringLiteral("20260310_094137.jpg"), QStringLiteral("📷 Φωτογραφία"),
         QStringLiteral("Φωτογραφία παραγγελίας"), true},
        {QStringLiteral("20260310_094200.pdf"), QStringLiteral("📷 Φωτογραφία"), QStringLiteral("Σαρωμένο PDF"), true},
        {QStringLiteral("20260310_094300.msg"), QStringLiteral("💬 Μήνυμα"),
         QStringLiteral("Κείμενο από Viber, WhatsApp κ.λπ."), false},
        {QStringLiteral("20260310_094400.voice"), QStringLiteral("🎤 Φωνητική"), QStringLiteral("Φωνητική παραγγελία"),
         false},
        {QStringLiteral("20260310_094500.repeat"), QStringLiteral("Κάβα Νίκος"),
         QStringLiteral("↻ Ξανά η παραγγελία της 03/03"), false},
        {QStringLiteral("tradeloom_0f8fad5b-d9cb-469f-a165-70867728950e.repeat"), QStringLiteral("Ταβέρνα Θάλασσα"),
         QStringLiteral("Kolvex Tradeloom - Νέα παραγγελία"), false},
        {QStringLiteral("20260310_094600.repeat"), QStringLiteral("Ξανά την προηγούμενη"),
         QStringLiteral("Ξανά η προηγούμενη παραγγελία"), false},
        {QStringLiteral("20260310_094700.repeat"), QStringLiteral("Ξανά την προηγούμενη"),
         QStringLiteral("Ξανά η προηγούμενη παραγγελία"), false},
    };
    for (const auto &scan : expected) {
        const std::optional<mail::MailHeader> header = entry(QStringLiteral("scan:") + scan.name);
        ASSERT_TRUE(header) << scan.name.toStdString();
        EXPECT_EQ(header->fromName, scan.fromName) << scan.name.toStdString();
        EXPECT_EQ(header->subject, scan.subject) << scan.name.toStdString();
        EXPECT_EQ(header->hasAttachments, scan.attachments) << scan.name.toStdString();
        // This holds for the hand-off too, although its contact has an address; that appears once
        // the file is read.
        EXPECT_EQ(header->fromEmail, QString());
        EXPECT_EQ(header->date, QDateTime(QDate(2026, 3, 10), QTime(9, 41), athens)) << "cut to the minute";
    }
    // The title comes from the file name alone here, so a repeat gets the general wording without
    // a date.
    EXPECT_EQ(scans::title(QStringLiteral("x.repeat")), QStringLiteral("Ξανά η προηγούμενη παραγγελία"));
    EXPECT_EQ(scans::title(QStringLiteral("x.png")), QStringLiteral("Φωτογραφία παραγγελίας"));
}

TEST_F(ScansTest, OnlyScansNewerThanTheSettingDaysAreListed)
{
    // 7 March, 12:00, three days before the clock. A file exactly on the limit is left out and one
    // a minute younger is listed.
    const QDateTime cutOff = m_clock.now().addDays(-3);
    put(QStringLiteral("at_cut_off.jpg"), "x", cutOff);
    put(QStringLiteral("a_minute_later.jpg"), "x", cutOff.addSecs(60));
    QStringList ids;
    for (const mail::MailHeader &header : listed())
        ids.append(header.id);
    EXPECT_EQ(ids, QStringList{QStringLiteral("scan:a_minute_later.jpg")});

    // Four days move the limit to 6 March, 12:00, which lets both files in. The older one was only
    // hidden, not deleted.
    changeSettings(*m_state, [](Settings &settings) { settings.days = 4; });
    EXPECT_EQ(listed().size(), 2) << "raising the days brings it back";
}

TEST_F(ScansTest, TextScansReadByTheirKind)
{
    // The byte \xff is not valid UTF-8 and must become the replacement character without losing
    // the rest of its line. The space after it also ends the hex escape, which would otherwise
    // take in the digit 1.
    put(QStringLiteral("a.msg"), "Καλημέρα\n\n  2 κιβ ΜΑΣΤΙΧΑ  \n\xff 1 τεμ GIFFARD\n");
    const mail::MailRead message = read(QStringLiteral("a.msg"));
    EXPECT_EQ(message.subject, QStringLiteral("Κείμενο από Viber, WhatsApp κ.λπ."));
    EXPECT_EQ(message.lines, (QStringList{QStringLiteral("Καλημέρα"), QStringLiteral("2 κιβ ΜΑΣΤΙΧΑ"),
                                          QStringLiteral("\uFFFD 1 τεμ GIFFARD")}));
    // The lines are trimmed and lose their blanks, while the content keeps the text as it was
    // pasted, empty lines and indentation included.
    EXPECT_TRUE(message.content.startsWith(QStringLiteral("Καλημέρα\n\n  2 κιβ")));
    EXPECT_EQ(message.fromName, QString());

    // The first line of a voice file is the customer and the rest are order lines.
    put(QStringLiteral("b.voice"), "Κάβα Νίκος\n2 κιβ μαστίχα\n\n   \n 1 τεμ λικέρ\n");
    const mail::MailRead voice = read(QStringLiteral("b.voice"));
    EXPECT_EQ(voice.fromName, QStringLiteral("Κάβα Νίκος"));
    EXPECT_EQ(voice.subject, QStringLiteral("Φωνητική παραγγελία"));
    // Blank lines go, but the leading space of the last line stays: voice lines are not trimmed as
    // those of a .msg are. The content is these lines joined, so it lacks the blanks too.
    EXPECT_EQ(voice.lines, (QStringList{QStringLiteral("2 κιβ μαστίχα"), QStringLiteral(" 1 τεμ λικέρ")}));
    EXPECT_EQ(voice.content, QStringLiteral("2 κιβ μαστίχα\n 1 τεμ λικέρ"));
    EXPECT_TRUE(voice.notes.isEmpty());
}

TEST_F(ScansTest, ARepeatReadsItsRowsAndAHandOffItsContact)
{
    put(QStringLiteral("r.repeat"), repeatOf3March);
    const mail::MailRead repeat = read(QStringLiteral("r.repeat"));
    // The same order as in the listing, but without the arrow that the listing puts in front.
    EXPECT_EQ(repeat.subject, QStringLiteral("Ξανά η παραγγελία της 03/03"));
    EXPECT_EQ(repeat.fromName, QStringLiteral("Κάβα Νίκος"));
    // A row of code, name, quantity, unit is written as quantity and unit, name, then the code in
    // brackets, with two spaces between the parts. The quantity may be the text "2" or the number
    // 1.
    EXPECT_EQ(repeat.lines, (QStringList{QStringLiteral("2 ΚΙΒ  MIXER STRAWBERRY  (A1)"),
                                         QStringLiteral("1 ΤΕΜ  GIFFARD PEACH  (C3)")}))
        << "the row of three is left out";
    EXPECT_EQ(repeat.content, repeat.lines.join(u'\n'));
    EXPECT_TRUE(repeat.notes.isEmpty());

    const QString handOffName = QStringLiteral("tradeloom_0f8fad5b-d9cb-469f-a165-70867728950e.repeat");
    put(handOffName, handOff);
    const mail::MailRead handed = read(handOffName);
    EXPECT_EQ(handed.subject, QStringLiteral("Kolvex Tradeloom"));
    EXPECT_EQ(handed.fromName, QStringLiteral("Ταβέρνα Θάλασσα"));
    EXPECT_EQ(handed.fromEmail, QStringLiteral("maria@thalassa.gr"));
    // The empty phone gives no note.
    EXPECT_EQ(base::greek(handed.notes),
              (QStringList{QStringLiteral("Διεύθυνση: Λιμάνι 4, Πάρος"), QStringLiteral("Email: maria@thalassa.gr")}));
    EXPECT_TRUE(handed.lines.isEmpty());
    // With no rows to show, the notes become the content.
    EXPECT_EQ(handed.content, base::greek(handed.notes).join(u'\n'));

    // Gives the whole JSON object, including fields that the read message does not carry, such as
    // this number.
    const platform::Json data = runTask(m_state->readRepeatFile(QStringLiteral("scan:") + handOffName));
    EXPECT_EQ(data["tradeloom_team"], 7);
    // A repeat that is gone gives an empty object, not an error, so callers must cope with absent
    // fields.
    EXPECT_EQ(runTask(m_state->readRepeatFile(QStringLiteral("scan:gone.repeat"))), platform::Json::object());

    // Valid JSON, but an array where an object is needed. Reading is stricter than listing, which
    // accepts a broken repeat under its general title.
    put(QStringLiteral("broken.repeat"), "[1, 2]");
    EXPECT_THROW(read(QStringLiteral("broken.repeat")), engine::FormatError);
    EXPECT_THROW(runTask(m_state->readRepeatFile(QStringLiteral("scan:broken.repeat"))), engine::FormatError);
    // The byte \xe1 makes this invalid UTF-8, which is refused here, whereas a .msg gets a
    // replacement character.
    put(QStringLiteral("latin1.repeat"), "{\"c\":\"K\xe1va\"}");
    EXPECT_THROW(read(QStringLiteral("latin1.repeat")), engine::FormatError);
}

TEST_F(ScansTest, APhotoIsReadByAiOnceAndFromItsCacheAfterwards)
{
    put(QStringLiteral("p.jpg"), "photo bytes");
    // No cache exists yet, so with the setting off there is nothing to read from.
    EXPECT_EQ(failureOf(m_state->readScanFile(QStringLiteral("scan:p.jpg"))),
              QStringLiteral("Η ανάγνωση φωτογραφιών με AI δεν είναι ενεργή (Ρυθμίσεις → AI)."));
    switchAiReadingOn();
    // Without a transcriber of the test's own the reading is the state's: these bytes are no photo.
    EXPECT_EQ(failureOf(m_state->readScanFile(QStringLiteral("scan:p.jpg"))),
              QStringLiteral("Η εικόνα δεν διαβάζεται."));

    transcribeAs({QStringLiteral("Κάβα Νίκος"), {QStringLiteral("2 κιβ MIXER"), QStringLiteral("6 φ ΜΑΣΤΙΧΑ")}});
    // The first round asks the transcriber and writes the cache; the second must give the same
    // message from the cache. That is why one call is expected below.
    for (int opening = 0; opening < 2; ++opening) {
        const mail::MailRead photo = read(QStringLiteral("p.jpg"));
        EXPECT_EQ(photo.fromName, QStringLiteral("Κάβα Νίκος"));
        EXPECT_EQ(photo.subject, QStringLiteral("Φωτογραφία παραγγελίας"));
        EXPECT_EQ(photo.lines, (QStringList{QStringLiteral("2 κιβ MIXER"), QStringLiteral("6 φ ΜΑΣΤΙΧΑ")}));
        EXPECT_EQ(photo.content, QStringLiteral("2 κιβ MIXER\n6 φ ΜΑΣΤΙΧΑ"));
        EXPECT_TRUE(photo.notes.isEmpty());
    }
    ASSERT_EQ(m_transcribed.size(), 1);
    EXPECT_EQ(m_transcribed[0], std::pair(QByteArray("photo bytes"), false));
    // The cache has the layout of a voice file: the name on the first line, then one order line
    // each.
    EXPECT_EQ(stored(QStringLiteral("p.jpg.txt")), QStringLiteral("Κάβα Νίκος\n2 κιβ MIXER\n6 φ ΜΑΣΤΙΧΑ").toUtf8());

    // Also with AI reading off again, and after a restart, the cache serves.
    put(QStringLiteral("q.pdf"), "%PDF");
    // The empty first line stands for a customer the reading did not find. It must stay in place,
    // or the first order line would be taken for the name.
    put(QStringLiteral("q.pdf.txt"), "\n\n1 τεμ GIFFARD\n  \n");
    changeSettings(*m_state, [](Settings &settings) { settings.aiOcr = false; });
    const mail::MailRead pdf = read(QStringLiteral("q.pdf"));
    EXPECT_EQ(pdf.subject, QStringLiteral("Σαρωμένο PDF"));
    EXPECT_EQ(pdf.fromName, QString());
    EXPECT_EQ(pdf.lines, QStringList{QStringLiteral("1 τεμ GIFFARD")});
}

TEST_F(ScansTest, APdfIsReadAsPdfAndAnEmptyReadingSaysSo)
{
    switchAiReadingOn();
    // A reading with neither name nor lines, which is a result and not a failure.
    transcribeAs({});
    put(QStringLiteral("s.pdf"), "%PDF-1.7");
    const mail::MailRead pdf = read(QStringLiteral("s.pdf"));
    // value(0) gives a default pair when nothing was recorded, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(m_transcribed.value(0).second, true);
    EXPECT_TRUE(pdf.lines.isEmpty());
    EXPECT_EQ(base::greek(pdf.notes), QStringList{QStringLiteral("Το AI δεν βρήκε γραμμές παραγγελίας στην εικόνα.")});
    EXPECT_EQ(stored(QStringLiteral("s.pdf.txt")), QByteArray(""));
}

TEST_F(ScansTest, IdsThatNameNoScanFileAreRefused)
{
    put(QStringLiteral("p.jpg"), "photo");
    // The cache exists on disk, so its id is refused for its kind and not because the file is
    // missing.
    put(QStringLiteral("p.jpg.txt"), "cache");
    QFile::link(path(QStringLiteral("documents.db")), scanPath(QStringLiteral("linked.jpg")));
    const QString refused = QStringLiteral("Μη έγκυρο αναγνωριστικό σάρωσης.");
    // These cover a missing or foreign prefix, the dot names, separators of both styles, a drive
    // prefix, a trailing newline and the cache itself. Windows drops a trailing dot from file
    // names, so there "p.jpg." would open p.jpg.
    const QStringList ids = {
        QString(),
        QStringLiteral("scan:"),
        QStringLiteral("p.jpg"),
        QStringLiteral("2:p.jpg"),
        QStringLiteral("scan:."),
        QStringLiteral("scan:.."),
        QStringLiteral("scan:../documents.db"),
        QStringLiteral("scan:../scans/p.jpg"),
        QStringLiteral("scan:/etc/passwd"),
        QStringLiteral("scan:sub/p.jpg"),
        QStringLiteral("scan:..\\documents.db"),
        QStringLiteral("scan:C:p.jpg"),
        QStringLiteral("scan:p.jpg\n"),
        QStringLiteral("scan:p.jpg."),
        QStringLiteral("scan:p.jpg.txt"),
    };
    // Reading, reading as a repeat and deleting must all refuse with the same message.
    for (const QString &id : ids) {
        EXPECT_EQ(failureOf(m_state->readScanFile(id)), refused) << id.toStdString();
        EXPECT_EQ(failureOf(m_state->readRepeatFile(id)), refused) << id.toStdString();
        EXPECT_EQ(failureOf(m_state->deleteScan(id)), refused) << id.toStdString();
    }
    // The database really lies where "../documents.db" points, so this shows that the deletions
    // above did not reach it.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("documents.db"))));
    EXPECT_EQ(stored(QStringLiteral("p.jpg.txt")), QByteArray("cache"));

    // A link in the folder is no scan file: the listing skips it and reading finds nothing.
    EXPECT_FALSE(entry(QStringLiteral("scan:linked.jpg")));
    EXPECT_EQ(failureOf(m_state->readScanFile(QStringLiteral("scan:linked.jpg"))),
              QStringLiteral("Η σάρωση δεν βρέθηκε."));
    // A well-formed name without a file gets the "not found" message, different from that of a
    // refused id.
    EXPECT_EQ(failureOf(m_state->readScanFile(QStringLiteral("scan:20260101_000000.jpg"))),
              QStringLiteral("Η σάρωση δεν βρέθηκε."));
}

TEST_F(ScansTest, AddingStoresUnderTheStampAndListsTheNewEntry)
{
    const QString text = runTask(m_state->addText(QStringLiteral("2 κιβ ΜΑΣΤΙΧΑ")));
    // The name is the clock's local time, 10 March 2026 12:00:00, and the extension gives the
    // kind.
    EXPECT_EQ(text, QStringLiteral("scan:20260310_120000.msg"));
    EXPECT_EQ(stored(QStringLiteral("20260310_120000.msg")), QStringLiteral("2 κιβ ΜΑΣΤΙΧΑ").toUtf8());

    const QString voice = runTask(m_state->addVoice(QStringLiteral("Κάβα Νίκος"),
                                                    {QStringLiteral("2 κιβ μαστίχα"), QStringLiteral("1 τεμ λικέρ")}));
    EXPECT_EQ(voice, QStringLiteral("scan:20260310_120000.voice"));
    EXPECT_EQ(read(QStringLiteral("20260310_120000.voice")).lines,
              (QStringList{QStringLiteral("2 κιβ μαστίχα"), QStringLiteral("1 τεμ λικέρ")}));

    // The second argument marks a PDF; without it the bytes are stored as a photo. All four
    // additions share one stamp, yet need no number because their extensions differ.
    EXPECT_EQ(runTask(m_state->addScan("%PDF", true)), QStringLiteral("scan:20260310_120000.pdf"));
    EXPECT_EQ(runTask(m_state->addScan("jpeg")), QStringLiteral("scan:20260310_120000.jpg"));
    QStringList ids;
    for (const mail::MailHeader &header : m_state->scans())
        ids.append(header.id);
    // Sorted because this test makes no claim about the order of the listing.
    ids.sort();
    EXPECT_EQ(ids,
              (QStringList{QStringLiteral("scan:20260310_120000.jpg"), QStringLiteral("scan:20260310_120000.msg"),
                           QStringLiteral("scan:20260310_120000.pdf"), QStringLiteral("scan:20260310_120000.voice")}))
        << "listed without a refresh";
}

TEST_F(ScansTest, ScansNeverReplaceEachOther)
{
    // Two photos within one second.
    EXPECT_EQ(runTask(m_state->addScan("first")), QStringLiteral("scan:20260310_120000.jpg"));
    // The number goes before the extension, so the kind can still be told from the name.
    EXPECT_EQ(runTask(m_state->addScan("second")), QStringLiteral("scan:20260310_120000 (2).jpg"));
    EXPECT_EQ(stored(QStringLiteral("20260310_120000.jpg")), QByteArray("first"));
    EXPECT_EQ(stored(QStringLiteral("20260310_120000 (2).jpg")), QByteArray("second"));
    EXPECT_EQ(listed().size(), 2);

    // The hour that the autumn clock change repeats: 03:30 in summer time, then in winter time.
    const QDateTime summer = QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()).toTimeZone(athens);
    const QDateTime winter = summer.addSecs(3600);
    // Both instants must read 03:30 in Athens for the test to mean anything: 00:30 UTC is three
    // hours behind local time, and 01:30 UTC only two.
    ASSERT_EQ(summer.time(), QTime(3, 30));
    ASSERT_EQ(winter.toTimeZone(athens).time(), QTime(3, 30));
    m_clock.set(summer);
    EXPECT_EQ(runTask(m_state->addScan("summer")), QStringLiteral("scan:20261025_033000.jpg"));
    m_clock.set(winter);
    EXPECT_EQ(runTask(m_state->addScan("winter")), QStringLiteral("scan:20261025_033000 (2).jpg"));

    // A text cache left without its photo belongs to no new photo.
    m_clock.set(QDateTime(QDate(2026, 11, 2), QTime(8, 0), athens));
    put(QStringLiteral("20261102_080000.jpg.txt"), "Άλλος πελάτης\n9 κιβ ΑΛΛΟ");
    // The plain name is free, but taking it would attach the other customer's text to this photo,
    // so a leftover cache counts as occupying the name.
    EXPECT_EQ(runTask(m_state->addScan("new")), QStringLiteral("scan:20261102_080000 (2).jpg"));
    switchAiReadingOn();
    transcribeAs({QStringLiteral("Κάβα Νίκος"), {QStringLiteral("1 κιβ MIXER")}});
    EXPECT_EQ(read(QStringLiteral("20261102_080000 (2).jpg")).fromName, QStringLiteral("Κάβα Νίκος"));
    EXPECT_EQ(stored(QStringLiteral("20261102_080000 (2).jpg.txt")), QStringLiteral("Κάβα Νίκος\n1 κιβ MIXER").toUtf8())
        << "its cache named in step";
}

TEST_F(ScansTest, DeletingAScanAlsoDeletesItsCache)
{
    put(QStringLiteral("20260310_110000.jpg"), "old photo");
    put(QStringLiteral("20260310_110000.jpg.txt"), "Κάβα Νίκος\n2 κιβ MIXER");
    put(QStringLiteral("20260310_110500.msg"), "κείμενο");
    ASSERT_EQ(listed().size(), 2);
    runTask(m_state->deleteScan(QStringLiteral("scan:20260310_110000.jpg")));
    // storedNames() would show the cache if it had stayed behind.
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("20260310_110500.msg")});
    ASSERT_EQ(m_state->scans().size(), 1) << "listed again";
    EXPECT_EQ(m_state->scans().first().id, QStringLiteral("scan:20260310_110500.msg"));
    runTask(m_state->deleteScan(QStringLiteral("scan:20260310_110000.jpg")));  // already gone: nothing to do

    // A new photo of that name is read afresh.
    put(QStringLiteral("20260310_110000.jpg"), "new photo");
    switchAiReadingOn();
    // A surviving cache would answer with the old "2 κιβ MIXER" line and leave the transcriber
    // uncalled.
    transcribeAs({QStringLiteral("Ταβέρνα"), {QStringLiteral("3 τεμ ΟΥΖΟ")}});
    EXPECT_EQ(read(QStringLiteral("20260310_110000.jpg")).lines, QStringList{QStringLiteral("3 τεμ ΟΥΖΟ")});
    EXPECT_EQ(m_transcribed.size(), 1);
}

TEST_F(ScansTest, SharedItemsAreStoredByTheirKindDecidedBeforeReading)
{
    // The upper-case extension, given without a MIME type, must still be recognised; the stored
    // name gets it in lower case.
    const QString pdf = path(QStringLiteral("order.PDF"));
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7 order");
    }
    // The video is never read: its path leads nowhere.
    const std::optional<QString> first = runTask(m_state->addShared({
        {QStringLiteral("text"), QStringLiteral("   "), {}},
        {QStringLiteral("text"), QStringLiteral(" 2 κιβ ΜΑΣΤΙΧΑ\n"), QStringLiteral("text/plain")},
        {QStringLiteral("file"), pdf, {}},
        {QStringLiteral("video"), path(QStringLiteral("missing.mp4")), QStringLiteral("video/mp4")},
    }));
    // The answer is the id of the first item stored. The blank text before it is skipped and
    // leaves no file.
    EXPECT_EQ(first, QStringLiteral("scan:20260310_120000.msg"));
    EXPECT_EQ(storedNames(),
              (QStringList{QStringLiteral("20260310_120000.msg"), QStringLiteral("20260310_120000.pdf")}));
    // Blank text is skipped, but text that is kept is stored untrimmed.
    EXPECT_EQ(stored(QStringLiteral("20260310_120000.msg")), QByteArray(" 2 κιβ ΜΑΣΤΙΧΑ\n"));
    EXPECT_EQ(stored(QStringLiteral("20260310_120000.pdf")), QByteArray("%PDF-1.7 order"));
    EXPECT_EQ(m_state->scans().size(), 2);

    // When no item can be stored the answer is empty and not an error. The second path contains
    // .PDF but ends in .mp4, so it does not count as a PDF.
    EXPECT_EQ(runTask(m_state->addShared({{QStringLiteral("url"), QString(), {}},
                                          {QStringLiteral("video"), pdf + QStringLiteral(".mp4"), {}}})),
              std::nullopt);
}

TEST_F(ScansTest, ASharedImageIsStoredAsAShrunkJpegAndFailuresKeepWhatCameBefore)
{
    // The longer side is brought down to 2000 and the other follows: 1000 * 2000 / 3000 = 666.7,
    // stored as 667.
    QImage image(3000, 1000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString png = path(QStringLiteral("photo.png"));
    ASSERT_TRUE(image.save(png, "PNG"));
    const QString broken = path(QStringLiteral("broken.jpg"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    try {
        // The order matters: the good image is stored before the broken one throws.
        runTask(m_state->addShared({
            {QStringLiteral("image"), png, {}},
            {QStringLiteral("file"), broken, QStringLiteral("image/jpeg")},
        }));
        ADD_FAILURE() << "no failure";
    } catch (const platform::AppError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Η εικόνα δεν διαβάζεται."));
    }
    // The failure does not undo the first image, which is both on disk and in the state's list.
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("20260310_120000.jpg")});
    EXPECT_EQ(QImage::fromData(stored(QStringLiteral("20260310_120000.jpg")), "JPG").size(), QSize(2000, 667));
    EXPECT_EQ(m_state->scans().size(), 1);
}

TEST_F(ScansTest, ASharedFileIsReadOnlyUpToTheLimit)
{
    const QString huge = path(QStringLiteral("huge.pdf"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 67108865 bytes, one over the limit. Resizing gives the file its length without the test
        // writing that much data.
        ASSERT_TRUE(file.resize(64 * 1024 * 1024 + 1));
    }
    EXPECT_EQ(failureOf(m_state->addShared({{QStringLiteral("file"), huge, {}}})),
              QStringLiteral("Το αρχείο huge.pdf είναι πολύ μεγάλο (πάνω από 64 MB)."));
    // An unreadable file has a message of its own, and both messages give the bare file name
    // without its folder.
    EXPECT_EQ(failureOf(m_state->addShared({{QStringLiteral("image"), path(QStringLiteral("gone.jpg")), {}}})),
              QStringLiteral("Δεν ήταν δυνατή η ανάγνωση του αρχείου gone.jpg."));
    EXPECT_TRUE(storedNames().isEmpty());
}

TEST_F(ScansTest, AScannedPageIsStoredAsAShrunkPhoto)
{
    QImage page(2480, 3508, QImage::Format_RGB32);  // A4 at 300 dpi
    page.fill(Qt::white);
    const QString scanned = path(QStringLiteral("scanned.png"));
    ASSERT_TRUE(page.save(scanned, "PNG"));
    {
        // The loop leaves the last argument in out, which is where the script puts the picture,
        // and "ok" reports success. The fake lives in this block so that it is gone before the
        // next one is set up.
        FakePowerShell powershell("for out; do :; done\ncp '" + scanned.toUtf8() + "' \"$out\"\necho ok\n");
        EXPECT_EQ(runTask(m_state->scanFromScanner()), QStringLiteral("scan:20260310_120000.jpg"));
    }
    // 2480 * 2000 / 3508 = 1413.9, so the width becomes 1414.
    EXPECT_EQ(QImage::fromData(stored(QStringLiteral("20260310_120000.jpg")), "JPG").size(), QSize(1414, 2000));
    EXPECT_EQ(m_state->scans().size(), 1);

    // A script that ends well but prints nothing and writes no file counts as a cancelled scan: no
    // id and no new file.
    FakePowerShell cancelled("exit 0\n");
    EXPECT_EQ(runTask(m_state->scanFromScanner()), std::nullopt);
    EXPECT_EQ(storedNames().size(), 1);
}

TEST_F(ScansTest, ARepeatTakesTheCustomersNewestOrderWithItems)
{
    const engine::Customer kava{QStringLiteral("30.0123"), QStringLiteral("Κάβα Παράδειγμα")};
    // The test stores no order itself and relies on the statistics of a fresh state holding one
    // for this customer, hence the assertion before it is used.
    const std::optional<OrderStat> earlier = lastOrderOf(runTask(m_state->loadStats()), kava.name, kava.code);
    ASSERT_TRUE(earlier);
    const std::optional<QString> id = runTask(m_state->addRepeat(kava));
    ASSERT_TRUE(id);
    EXPECT_TRUE(AppState::isRepeat(*id));
    const mail::MailRead repeat = runTask(m_state->readScanFile(*id));
    EXPECT_EQ(repeat.fromName, kava.name);
    // Asserted, not just expected, because the lines below take the front of both lists.
    ASSERT_EQ(repeat.lines.size(), earlier->items.size());
    const StatItem &first = earlier->items.front();
    // The expected text is built from the order's own item, so it checks the whole path from
    // statistics through the stored JSON to the read line.
    EXPECT_EQ(repeat.lines.front(), first.qtyText + u' ' + first.unit + QStringLiteral("  ") + first.name
                                        + QStringLiteral("  (") + first.code + u')');
    EXPECT_EQ(runTask(m_state->readRepeatFile(*id)).value("cc", ""), "30.0123");

    // A customer without orders gives no id.
    EXPECT_EQ(runTask(m_state->addRepeat({QStringLiteral("99"), QStringLiteral("Κανείς")})), std::nullopt);
}

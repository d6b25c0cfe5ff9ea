/*
 * Drives the mail sources through their tasks and checks what they list, read, mark and refuse. A
 * MultiSource is built over scripted sources, whose scripts both supply the answers and record the
 * calls; a test therefore fills the scripts first, runs the calls with runTask and then looks at
 * the scripts. Where a task is expected to fail, failureOf gives its message instead. The demo
 * source runs on a clock that the test sets, so that the ages of its mails are exact.
 */
#include "mail/demo_source.h"
#include "mail/multi_source.h"
#include "mail/no_mail_source.h"

#include "engine/format_error.h"
#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

using namespace mail;
using testsupport::entry;
using testsupport::failureOf;
using testsupport::idsOf;
using testsupport::runTask;
using testsupport::ScriptedSource;
using testsupport::SourceScript;

namespace {

// Scripts one successful list: the headers are set and the message in the second place, which
// would make it a failure, is left out.
SourceScript answering(QList<MailHeader> headers)
{
    SourceScript script;
    script.answers = {{std::move(headers), std::nullopt, {}}};
    return script;
}

// The counterpart of answering: no headers, and a message that the list fails with.
SourceScript failing(const QString &message)
{
    SourceScript script;
    script.answers = {{{}, message, {}}};
    return script;
}

// An IMAP account with the second account and the relay, as connect combines them.
struct Combined {
    // The scripts are moved into the members first and the sources are built on those members, not
    // on the parameters. The tests read the recorded calls from the members afterwards, so a
    // Combined has to stay where it was built.
    Combined(SourceScript imap, SourceScript second, SourceScript relay)
        : imapScript(std::move(imap))
        , secondScript(std::move(second))
        , relayScript(std::move(relay))
    {
        // Filled one by one because a unique_ptr cannot be copied out of an initializer list.
        std::vector<MultiSource::Extra> extras;
        extras.emplace_back(QStringLiteral("2:"),
                            std::make_unique<ScriptedSource>(QStringLiteral("second"), secondScript));
        extras.emplace_back(QStringLiteral("m:"),
                            std::make_unique<ScriptedSource>(QStringLiteral("Viber / WhatsApp"), relayScript));
        // The main source is passed apart from the extras and has no prefix, so its ids go through
        // unchanged.
        source = std::make_unique<MultiSource>(
            std::make_unique<ScriptedSource>(QStringLiteral("clerk@kava.test · INBOX"), imapScript), std::move(extras));
    }
    // Declared before source and so destroyed after it: the scripts outlive the sources that
    // record into them.
    SourceScript imapScript, secondScript, relayScript;
    std::unique_ptr<MultiSource> source;
};

}  // namespace

TEST(MultiSource, MergesNewestFirstWithPrefixesAndRoutesByPrefix)
{
    // The number in entry is an age, so a larger one is older: the expected order follows 1, 5,
    // 10, 30. Two sources hold an id "7" on purpose; the prefix keeps them apart as "7" and "2:7".
    Combined combined(answering({entry(QStringLiteral("7"), 30), entry(QStringLiteral("8"), 5)}),
                      answering({entry(QStringLiteral("7"), 10)}), answering({entry(QStringLiteral("abc"), 1)}));
    MultiSource &source = *combined.source;
    EXPECT_EQ(source.label(), QStringLiteral("clerk@kava.test · INBOX  +  second  +  Viber / WhatsApp"));
    EXPECT_EQ(idsOf(runTask(source.list(3))),
              (QStringList{QStringLiteral("m:abc"), QStringLiteral("8"), QStringLiteral("2:7"), QStringLiteral("7")}));
    EXPECT_TRUE(source.errors().isEmpty());

    // Pairs an id as the caller gives it with the script that must see it and the form in which it
    // arrives. A known prefix is cut off, so "2:17" reaches the second account as "17". An unknown
    // one is no prefix at all: "x:17" goes whole to the main source.
    struct Case {
        QString id;
        SourceScript *receiver;
        QString ownId;
    } cases[] = {
        {QStringLiteral("2:17"), &combined.secondScript, QStringLiteral("17")},
        {QStringLiteral("m:wa-5"), &combined.relayScript, QStringLiteral("wa-5")},
        {QStringLiteral("17"), &combined.imapScript, QStringLiteral("17")},
        {QStringLiteral("x:17"), &combined.imapScript, QStringLiteral("x:17")},
    };
    for (const Case &c : cases) {
        runTask(source.read(c.id));
        runTask(source.markOpened(c.id));
        // With nothing recorded the index is -1, for which value() gives an empty string, so a
        // call that went to the wrong source fails the comparison instead of reading out of range.
        EXPECT_EQ(c.receiver->reads.value(c.receiver->reads.size() - 1), c.ownId) << c.id.toStdString();
        EXPECT_EQ(c.receiver->marked.value(c.receiver->marked.size() - 1), c.ownId) << c.id.toStdString();
    }
    // Of the four ids only "17" and "x:17" belong to the main source; a higher count would mean
    // that prefixed ids reach it as well.
    EXPECT_EQ(combined.imapScript.reads.size(), 2);

    runTask(source.close());
    // Closing the combined source closes those inside it, and a list after that fails with a
    // message of its own.
    EXPECT_EQ(combined.imapScript.closes + combined.secondScript.closes + combined.relayScript.closes, 3);
    EXPECT_EQ(failureOf(source.list(3)), QStringLiteral("Ο λογαριασμός email αποσυνδέθηκε."));
}

TEST(MultiSource, PartialFailuresBecomeErrorsAndOnlyTotalFailureRaisesTheMainSourcesError)
{
    {
        // Three outcomes side by side: one mail, an empty list and a failure. The list still
        // succeeds with the one mail, the empty list counts as success, and the failure is kept in
        // errors() behind the label of its source.
        Combined combined(answering({entry(QStringLiteral("1"))}), answering({}),
                          failing(QStringLiteral("Ο διακομιστής δεν απαντά.")));
        EXPECT_EQ(idsOf(runTask(combined.source->list(3))), QStringList{QStringLiteral("1")});
        EXPECT_EQ(base::greek(combined.source->errors()),
                  QStringList{QStringLiteral("Viber / WhatsApp: Ο διακομιστής δεν απαντά.")});
    }
    {
        Combined combined(failing(QStringLiteral("κύριο")), failing(QStringLiteral("δεύτερο")),
                          failing(QStringLiteral("τρίτο")));
        EXPECT_EQ(failureOf(combined.source->list(3)), QStringLiteral("κύριο"));
        // A failure of the main source does not stop the round: the others are asked too, since
        // one success among them would be enough for a result.
        EXPECT_EQ(combined.imapScript.lists + combined.secondScript.lists + combined.relayScript.lists, 3);
        // The raised error already tells of the failure, so errors() stays empty here.
        EXPECT_TRUE(combined.source->errors().isEmpty());
    }
}

// Errors stand as the message alone, without the words of their type.
TEST(MultiSource, AFormatErrorStandsAsItsMessage)
{
    class Unreadable final : public MailSource {
    public:
        QString label() const override { return QStringLiteral("Outlook · Εισερχόμενα"); }
        // The co_return is not reached, but it makes this function a coroutine. The exception is
        // therefore stored in the task and comes out when the task is awaited, as with a real
        // source, and not at the call itself.
        QCoro::Task<QList<MailHeader>> list(int) override
        {
            throw engine::FormatError(QStringLiteral("Το αρχείο δεν διαβάζεται."));
            co_return {};
        }
        QCoro::Task<MailRead> read(QString) override { co_return {}; }
    };
    // The main source answers with an empty list, so the round as a whole succeeds and the failure
    // of the extra one lands in errors().
    SourceScript main = answering({});
    std::vector<MultiSource::Extra> extras;
    extras.emplace_back(QStringLiteral("2:"), std::make_unique<Unreadable>());
    MultiSource source(std::make_unique<ScriptedSource>(QStringLiteral("main"), main), std::move(extras));
    runTask(source.list(3));
    EXPECT_EQ(base::greek(source.errors()),
              QStringList{QStringLiteral("Outlook · Εισερχόμενα: Το αρχείο δεν διαβάζεται.")});
}

TEST(DemoSource, SixMailsAgedFromTheMomentItWasBuiltWhateverTheDays)
{
    // The clock starts 37 seconds past the minute, so that the cut to the whole minute shows: the
    // ages below count from 10:00:00.
    const QTimeZone athens("Europe/Athens");
    testsupport::FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 37), athens), athens);
    DemoSource source(clock);
    clock.set(clock.now().addSecs(3600));  // the mails keep the time the source was built at
    EXPECT_EQ(source.label(), QStringLiteral("Demo email"));
    // The number of days must make no difference, not even 0.
    for (const int days : {0, 1, 30}) {
        const QList<MailHeader> headers = runTask(source.list(days));
        EXPECT_EQ(idsOf(headers), (QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"),
                                               QStringLiteral("m4"), QStringLiteral("m5"), QStringLiteral("m6")}));
        QList<qint64> ages;
        for (const MailHeader &header : headers) {
            // Minutes from the mail to 10:00: a mail of 09:58 gives 120 / 60 = 2. Had the source
            // followed the clock to 11:00, the same mail would be at 10:58 and give -58.
            ages.append(header.date.secsTo(QDateTime(QDate(2026, 3, 2), QTime(10, 0), athens)) / 60);
            // Checked apart, because the whole-number division above would hide seconds left over:
            // 150 / 60 is 2 as well.
            EXPECT_EQ(header.date.time().second(), 0);
            EXPECT_FALSE(header.hasAttachments);
        }
        EXPECT_EQ(ages, (QList<qint64>{2, 9, 25, 41, 58, 130}));
    }
}

TEST(DemoSource, ReadsEachMailAsItsLinesAndRefusesOtherIds)
{
    DemoSource source;
    const MailRead read = runTask(source.read(QStringLiteral("m5")));
    EXPECT_EQ(read.fromEmail, QStringLiteral("fnb@hotel-demo.gr"));
    EXPECT_EQ(read.fromName, QStringLiteral("Hotel Demo"));
    EXPECT_EQ(read.subject, QStringLiteral("Order 2045"));
    EXPECT_EQ(read.lines, (QStringList{QStringLiteral("Dear team,"), QStringLiteral("D1003 x 6"),
                                       QStringLiteral("2 cases λικέρ καφέ"), QStringLiteral("Best regards")}));
    // The content is the same text as the lines, joined by line feeds with none at the end.
    EXPECT_EQ(read.content, read.lines.join(u'\n'));
    EXPECT_TRUE(read.notes.isEmpty());
    // Only the salesperson writes from the company's own domain; the customers from theirs.
    EXPECT_EQ(runTask(source.read(QStringLiteral("m3"))).fromEmail.section(u'@', 1), QStringLiteral("poteia-demo.gr"));
    EXPECT_EQ(failureOf(source.read(QStringLiteral("m7"))), QStringLiteral("Το μήνυμα δεν βρέθηκε."));
}

TEST(NoMailSource, IsEmptyAndHasNothingToRead)
{
    NoMailSource none;
    // Listing without an account is no failure, it just gives nothing; reading and sending do
    // fail, each with its own message.
    EXPECT_TRUE(runTask(none.list(3)).isEmpty());
    EXPECT_EQ(failureOf(none.read(QStringLiteral("1"))), QStringLiteral("Δεν έχει οριστεί λογαριασμός email."));
    EXPECT_EQ(failureOf(none.sendOrder({}, {}, {}, {}, {})),
              QStringLiteral("Αυτός ο λογαριασμός δεν στέλνει απευθείας."));
}

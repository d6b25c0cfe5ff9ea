/*
 * Checks the pure text functions beneath the IMAP client, without a server or a connection. The
 * first group covers what goes into commands: folder names, UIDs, sets of UIDs and search dates.
 * The second reads dates that come back, and the last test feeds a whole response to ImapParser
 * and walks through the nested values. Input that does not parse must give an empty or invalid
 * result, since callers test for that.
 */
#include "mail/imap_response_p.h"
#include "mail/imap_text_p.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mail;

TEST(ImapText, FolderNamesRoundTripThroughModifiedUtf7)
{
    // In modified UTF-7 "&" opens an encoded run, so a plain "&" is written "&-", and "," takes
    // the place of "/" in base64. The Greek row gets its wire form from the encoder itself, so it
    // shows that the name survives the round trip, not what the form is.
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("INBOX"), "INBOX"},
        {QStringLiteral("A&B"), "A&-B"},
        {QStringLiteral("~peter/mail/台北/日本語"), "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
        {QStringLiteral("Παραγγελίες"), encodeFolderName(QStringLiteral("Παραγγελίες"))},
    };
    for (const auto &[name, wire] : cases) {
        EXPECT_EQ(encodeFolderName(name), wire) << name.toStdString();
        EXPECT_EQ(decodeFolderName(wire), name) << wire.toStdString();
    }
    // Rules out spaces and control characters and, where char is signed, bytes from 0x80 up, which
    // are negative there.
    EXPECT_TRUE(std::all_of(cases[3].second.begin(), cases[3].second.end(), [](char c) { return c > 0x20; }));
}

TEST(ImapText, OnlyPlainDecimalUidsAreIds)
{
    EXPECT_EQ(parseUid("42"), 42u);
    EXPECT_EQ(parseUid("4294967295"), 4294967295u);
    // Zero is not a UID in IMAP, and 4294967296 is one more than 32 bits hold.
    for (const char *bad : {"", "0", "-1", "+1", "1e3", "12 ", "1,2", "1:3", "4294967296", "٣"})
        EXPECT_FALSE(parseUid(bad)) << bad;
}

TEST(ImapText, UidSetsAreRangesSplitIntoSmallCommands)
{
    // The list is sorted and the second 5 dropped; 4 to 9 then form one run and 12 stands alone.
    EXPECT_EQ(uidSets({9, 4, 5, 6, 12, 5, 7, 8}, 4000), QList<QByteArray>{"4:9,12"});
    QList<quint32> scattered;
    // The odd numbers up to 39,999 are 20,000 UIDs with no neighbours, so none can be joined into
    // a range. Written out they take about 114,000 bytes, which needs at least 29 sets of 4000.
    for (quint32 uid = 1; uid <= 40000; uid += 2)
        scattered.append(uid);
    const QList<QByteArray> sets = uidSets(scattered, 4000);
    ASSERT_GT(sets.size(), 10);
    qsizetype count = 0;
    for (const QByteArray &set : sets) {
        EXPECT_LE(set.size(), 4000);
        // Without ranges, a set has one UID more than it has commas; the sum shows that none was
        // lost or doubled where the list was split.
        count += set.count(',') + 1;
    }
    EXPECT_EQ(count, scattered.size());
}

TEST(ImapText, DatesOfSearchesAndArrivals)
{
    EXPECT_EQ(imapDate(QDate(2026, 3, 5)), "05-Mar-2026");
    // IMAP pads a one-digit day with a space. 02:44:25 at seven hours behind UTC is 09:44:25 UTC.
    EXPECT_EQ(parseInternalDate(" 7-Jul-1996 02:44:25 -0700"), QDateTime(QDate(1996, 7, 7), QTime(9, 44, 25), Qt::UTC));
    for (const char *bad : {"", "17-Jux-1996 02:44:25 -0700", "17-Jul-1996 02:44 -0700", "32-Jan-2026 00:00:00 +0000"})
        EXPECT_FALSE(parseInternalDate(bad).isValid()) << bad;
}

// Date headers as old and odd programs write them, each at its instant.
TEST(ImapText, DateHeadersInTheirObsoleteForms)
{
    const auto utc = [](int year, int month, int day, int hour, int minute, int second = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    };
    // Years of two digits up to 49 belong to 2000 and from 50 to 1900, and three digits are added
    // to 1900, so 126 is 2026. Zone names are read in any case, and a date without a zone is taken
    // as UTC. A leap second becomes 59: 18:30:60 at -0130 gives 20:00:59.
    const std::pair<const char *, QDateTime> cases[] = {
        {"Mon, 14 Dec 2026 10:00:00 +0200", utc(2026, 12, 14, 8, 0)},
        {"15 Dec 26 16:00:00 +0200", utc(2026, 12, 15, 14, 0)},
        {"15 Dec 49 16:00:00 +0000", utc(2049, 12, 15, 16, 0)},
        {"Wed, 15 Dec 99 16:00:00 GMT", utc(1999, 12, 15, 16, 0)},
        {"15 Dec 50 16:00:00 UT", utc(1950, 12, 15, 16, 0)},
        {"15 Dec 126 16:00:00 +0000", utc(2026, 12, 15, 16, 0)},
        {"Tue, 1 Dec 2026 09:05 EST", utc(2026, 12, 1, 14, 5)},
        {"1 Jul 2026 09:05:07 EDT", utc(2026, 7, 1, 13, 5, 7)},
        {"1 Jul 2026 09:05:07 cst", utc(2026, 7, 1, 15, 5, 7)},
        {"1 Jul 2026 09:05:07 CDT", utc(2026, 7, 1, 14, 5, 7)},
        {"1 Jul 2026 09:05:07 MST", utc(2026, 7, 1, 16, 5, 7)},
        {"1 Jul 2026 09:05:07 MDT", utc(2026, 7, 1, 15, 5, 7)},
        {"1 Jul 2026 09:05:07 PST", utc(2026, 7, 1, 17, 5, 7)},
        {"1 Jul 2026 09:05:07 PDT", utc(2026, 7, 1, 16, 5, 7)},
        {"Thu, 3 Dec 2026 18:30:00 +0200 (EET)", utc(2026, 12, 3, 16, 30)},
        {"Thu, 3 Dec 2026 18:30:00 +0200 EET", utc(2026, 12, 3, 16, 30)},
        {" Thu,\t3 (day) Dec 2026 18:30:60 -0130", utc(2026, 12, 3, 20, 0, 59)},
        {"3 December 2026 18:30:00 +02:00", utc(2026, 12, 3, 16, 30)},
        {"3 Dec 2026 18:30:00 Z", utc(2026, 12, 3, 18, 30)},
        {"3 Dec 2026 18:30:00", utc(2026, 12, 3, 18, 30)},
    };
    for (const auto &[text, instant] : cases) {
        const QDateTime parsed = parseMailDate(text);
        EXPECT_TRUE(parsed.isValid()) << text;
        EXPECT_EQ(parsed.toUTC(), instant) << text;
    }
    for (const char *bad : {"", "not a date", "31 Feb 2026 10:00:00 +0000", "15 Dex 2026 10:00:00 +0000",
                            "15 Dec 2026 25:00:00 +0000", "15 Dec 2026 10:00:00 +02", "15 Dec 2026", "15 Dec 7 10:00"})
        EXPECT_FALSE(parseMailDate(bad).isValid()) << bad;
}

TEST(ImapResponse, LiteralsQuotesAndSectionsParse)
{
    ImapResponse response;
    response.line =
        R"(* 3 FETCH (UID 7 ENVELOPE (NIL {9} (({12} NIL "a" "b.gr"))) BODY[HEADER.FIELDS (DATE)] "q\"x\\"))";
    // Literals are kept apart from the line. Each {n} in it takes the next entry by position: the
    // first is the envelope's second item, the second is the name within the address.
    response.literals = {"Θέμα", "Ο \"Νίκος\""};
    ImapParser parser(response);
    EXPECT_TRUE(parser.next()->isAtom("3"));
    EXPECT_TRUE(parser.next()->isAtom("FETCH"));
    const ImapValue items = *parser.next();
    // Six, because the section after BODY belongs to its atom, with its space and its parentheses.
    ASSERT_EQ(items.items.size(), 6);
    const ImapValue &envelope = items.items.at(3);
    EXPECT_EQ(envelope.items.at(0).kind, ImapValue::Kind::Nil);
    EXPECT_EQ(envelope.items.at(1).text, QByteArray("Θέμα"));
    // Three levels down: the list of addresses, its first address, and that address's name. The
    // host is the fourth field of the same address.
    EXPECT_EQ(envelope.items.at(2).items.at(0).items.at(0).text, QByteArray("Ο \"Νίκος\""));
    EXPECT_EQ(envelope.items.at(2).items.at(0).items.at(3).text, "b.gr");
    EXPECT_TRUE(items.items.at(4).isAtom("BODY[HEADER.FIELDS (DATE)]"));
    EXPECT_EQ(items.items.at(5).text, "q\"x\\");
    EXPECT_FALSE(parser.next());
}

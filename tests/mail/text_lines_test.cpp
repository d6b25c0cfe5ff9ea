/*
 * Checks the steps from a mail's raw text to its finished lines: the text is split at line breaks,
 * the pieces are trimmed and blank ones dropped, reading ends at a reply marker, and the result is
 * capped. The tests call plain functions on literal text and share no state, so they can run in
 * any order. The body tests pass no kind, so they hold for the default one.
 */
#include "mail/text_lines.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using mail::bodyLines;
using mail::splitLines;

TEST(SplitLines, EveryBreakOnceAndNoFinalEmptyPiece)
{
    // CR LF is one break, and the break that ends the text adds no empty piece. Spaces stay, since
    // trimming is left to bodyLines.
    EXPECT_EQ(splitLines(QStringLiteral("   \r\n a \r\n")),
              (QStringList{QStringLiteral("   "), QStringLiteral(" a ")}));
    // LF followed by CR is two breaks, so an empty piece stands between them.
    EXPECT_EQ(splitLines(QStringLiteral("a\n\rb")), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // The literal is cut after each \x escape because a hex escape takes every hex digit that
    // follows: "\x0bc" would be one character, not a break and a c.
    EXPECT_EQ(splitLines(QString::fromUtf16(u"a\u2028b\x0b"
                                            u"c\x1e"
                                            u"d\x85"
                                            u"e")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")}));
    EXPECT_TRUE(splitLines(QString()).isEmpty());
    EXPECT_EQ(bodyLines(QStringLiteral("   \r\n a \r\n")), QStringList{QStringLiteral("a")});
}

TEST(BodyLines, StopsAtAReplyMarkerOnlyAfterFourLines)
{
    EXPECT_EQ(bodyLines(QStringLiteral("Παραγγελία\n\n2 κιβ νερό\n3 τεμ χυμός\nΕυχαριστώ\nFrom: x\nπαλιά γραμμή")),
              (QStringList{QStringLiteral("Παραγγελία"), QStringLiteral("2 κιβ νερό"), QStringLiteral("3 τεμ χυμός"),
                           QStringLiteral("Ευχαριστώ")}));
    // Only two lines precede "From: x", so it stays as text, and reading goes on past it.
    EXPECT_EQ(bodyLines(QStringLiteral("a\nb\nFrom: x\nc\nd")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("From: x"), QStringLiteral("c"),
                           QStringLiteral("d")}));
}

TEST(BodyLines, ReplyMarkers)
{
    // Case, accents, leading white space and a space before the colon make no difference to a
    // match.
    const QStringList markers = {
        QStringLiteral("   __________"),
        QStringLiteral("ΑΠΌ: Ταβέρνα"),
        QStringLiteral("from: a"),
        QStringLiteral("De : a"),
        QStringLiteral("Da: a"),
        QStringLiteral("Von: a"),
        QStringLiteral("----- Original Message -----"),
        QStringLiteral("On Mon, 14 Dec 2026, Nikos wrote:"),
        QStringLiteral("Στις Δευ 14 Δεκ, ο Νίκος έγραψε:"),
        QString::fromUtf16(u"\u00a0\tΣΤΙΣ 14/12 ΈΓΡΑΨΕ:"),
    };
    // Near misses: nine underscores where ten match, nothing between "On" and "wrote:", text ahead
    // of "From:", two dashes with none closing.
    const QStringList notMarkers = {QStringLiteral("_________"), QStringLiteral("On wrote:"),
                                    QStringLiteral("x From: a"), QStringLiteral("--Original Message")};
    // Four lines are the fewest after which a marker ends the text.
    const QStringList before = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    // The "x" after the marker shows that what follows it goes too.
    for (const QString &marker : markers)
        EXPECT_EQ(bodyLines((before + QStringList{marker, QStringLiteral("x")}).join(u'\n')), before)
            << marker.toStdString();
    for (const QString &line : notMarkers)
        EXPECT_EQ(bodyLines((before + QStringList{line}).join(u'\n')).size(), 5) << line.toStdString();
}

TEST(Finish, CapsAtFourHundredLinesWithTheNoteLast)
{
    // One line over the cap, each with its own number, so the comparison shows that "0" to "399"
    // are kept.
    QStringList lines;
    for (int i = 0; i < 401; ++i)
        lines.append(QString::number(i));
    const mail::FinishedLines capped = mail::finish(lines, {base::UserText(QStringLiteral("a.pdf: σφάλμα"))});
    EXPECT_EQ(capped.lines, lines.mid(0, 400));
    EXPECT_EQ(base::greek(capped.notes),
              (QStringList{QStringLiteral("a.pdf: σφάλμα"),
                           QStringLiteral("Διαβάστηκαν μόνο οι πρώτες 400 γραμμές από 401")}));
    // Exactly 400 lines are within the cap and bring no note.
    lines.removeLast();
    EXPECT_TRUE(mail::finish(lines, {}).notes.isEmpty());
}

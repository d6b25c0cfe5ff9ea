/*
 * Checks the decoding of raw header values, from encoded words and quoted-printable up to
 * parameters, mailboxes and folded lines. Most cases are literal pairs of input and output; a few
 * encoded words are also compared with Python's email.header. The common rule is that malformed
 * input costs only itself: it stays as literal text while what surrounds it is still decoded. The
 * helpers work on raw values, and unfoldHeader runs before decodeHeader where a value spans
 * several lines.
 */
#include "mail/mime_header.h"
#include "mail/mime_header_p.h"

#include "tests/support/python_oracle.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using mail::decodeHeader;
using mail::headerParam;

TEST(DecodeHeader, EncodedWords)
{
    // White space between two encoded words is dropped, but beside plain text or a malformed word
    // it stays. Neighbours in one character set have to be joined as bytes before they are
    // decoded, or a letter split between them is lost. In a Q word "_" is a space and "=3D" an
    // equals sign, so "a_b=3Dc" gives "a b=c". A language after "*" is ignored, and under the
    // unknown character set the bytes read as UTF-8.
    const struct {
        const char16_t *raw;
        const char16_t *decoded;
    } cases[] = {
        // The bytes of "α" (CE B1) split between two words in one character set.
        {u"=?utf-8?B?zrrOsc67zrc=?= =?UTF-8?B?zrzOrc+BzrE=?=", u"καλημέρα"},
        {u"=?utf-8?B?zrrO?= =?utf-8?B?sc67?=", u"καλ"},
        {u"=?utf-8?Q?a_b=3Dc?=", u"a b=c"},
        {u"=?utf-8?B?zrE?=", u"α"},
        {u"Re: =?utf-8?B?zrE=?= plain", u"Re: α plain"},
        {u"=?iso-8859-7?B?4eLj?= =?utf-8?B?zrE=?=", u"αβγα"},
        {u"=?windows-1253?Q?=D0=E1?=\t\t=?windows-1253?Q?=F1?=", u"Παρ"},
        {u"=?utf-8*el?Q?=CE=B1?=", u"α"},
        {u"=?ISO-8859-1?Q?caf=E9?=", u"café"},
        {u"plain text", u"plain text"},
        // A malformed word keeps its literal text, the rest still decodes.
        {u"=?utf-8?B?#not base64#?= =?utf-8?B?zrE=?=", u"=?utf-8?B?#not base64#?= α"},
        {u"=?utf-8?B?abcde?=x", u"=?utf-8?B?abcde?=x"},
        {u"=?x-unknown?Q?=CE=B1?=", u"α"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeHeader(QString::fromUtf16(c.raw)), QString::fromUtf16(c.decoded))
            << QString::fromUtf16(c.raw).toStdString();
}

// Python's email.header decodes the same words the same way.
TEST(DecodeHeader, AsPythonEmailHeader)
{
    const QStringList raws = {
        QStringLiteral("=?utf-8?B?zrrOsc67zrc=?= =?UTF-8?B?zrzOrc+BzrE=?="),
        QStringLiteral("=?utf-8?B?zrrO?=\t=?utf-8?B?sc67?="),
        QStringLiteral("=?windows-1253?Q?=D0=E1=F1=E1=E3=E3=E5=EB=DF=E1?= =?iso-8859-7?Q?_=E3=E9=E1?="),
        QStringLiteral("=?utf-8?Q?Fwd:_=CE=B1?="),
    };
    // The program takes one value from each input line and drops the piece after the last line
    // feed, so the values must hold no line break and each must end with one.
    const QStringList expected = testsupport::runPython(
        QStringLiteral("import sys\nfrom email.header import decode_header, make_header\n"
                       "for raw in sys.stdin.read().split('\\n')[:-1]: print(str(make_header(decode_header(raw))))\n"),
        raws);
    // Stops the test here when Python printed too little, since the loop reads expected at each
    // index of raws.
    ASSERT_EQ(expected.size(), raws.size());
    for (qsizetype i = 0; i < raws.size(); ++i)
        EXPECT_EQ(decodeHeader(raws[i]), expected[i]);
}

TEST(DecodeQuotedPrintable, SoftBreaksEscapesAndStrayEquals)
{
    // "=41" gives "A", and both "=\r\n" and "=\n" vanish as soft breaks, which leaves "A", "b",
    // "c", "d".
    EXPECT_EQ(mail::decodeQuotedPrintable("=41b=\r\nc=\nd"), QByteArray("Abcd"));
    // An escape needs two hex digits; with one, or with none at the end of the input, the "="
    // stays. The digits may be lower case, as in "=b1" below.
    EXPECT_EQ(mail::decodeQuotedPrintable("a=4"), QByteArray("a=4"));
    EXPECT_EQ(mail::decodeQuotedPrintable("=zz=CE=b1="), QByteArray("=zz\xCE\xB1="));
}

TEST(HeaderParam, PlainQuotedAndEncodedValues)
{
    const auto param = [](const char16_t *value, const char16_t *name) {
        return headerParam(QString::fromUtf16(value), QString::fromUtf16(name));
    };
    EXPECT_EQ(param(u"attachment; filename=order.pdf", u"filename"), QStringLiteral("order.pdf"));
    // The name matches in either case and with spaces around "=". Inside the quotes a ";" does not
    // end the value and a backslash gives way to the character after it.
    EXPECT_EQ(param(u"attachment; FileName = \"a \\\"b\\\"; c.pdf\" ; size=3", u"filename"),
              QStringLiteral("a \"b\"; c.pdf"));
    EXPECT_EQ(param(u"attachment; filename=\"=?utf-8?B?zrE=?=.csv\"", u"filename"), QStringLiteral("α.csv"));
    // Of two parameters with one name the last wins.
    EXPECT_EQ(param(u"attachment; filename=a; filename=b", u"filename"), QStringLiteral("b"));
    EXPECT_EQ(param(u"attachment; name=x", u"filename"), std::nullopt);
    // A missing header can be passed straight on: it gives no value, just as a missing parameter
    // does.
    EXPECT_EQ(headerParam(std::nullopt, QStringLiteral("filename")), std::nullopt);
}

TEST(HeaderParam, Rfc2231InAnyOrder)
{
    const auto param = [](const char16_t *value) {
        return headerParam(QString::fromUtf16(value), QStringLiteral("filename"));
    };
    // Only percent escapes are decoded; a "+" stays a plus and does not become a space as it would
    // in form data.
    EXPECT_EQ(param(u"attachment; filename*=utf-8''%CE%B1+%CE%B2.pdf"), QStringLiteral("α+β.pdf"));
    // The pieces are joined by their number, not by their place: piece 0 comes second here but
    // goes first, and it alone names the character set that piece 1 is read in too.
    EXPECT_EQ(param(u"attachment; filename*1*=%CE%B2.pdf; filename*0*=utf-8'el'%CE%B1"), QStringLiteral("αβ.pdf"));
    // Whether escapes count is settled for each piece: only one whose name ends in "*" is decoded,
    // so "plain " is taken as it stands and "%41" becomes "A".
    EXPECT_EQ(param(u"attachment; filename*0=\"plain \"; filename*1*=%41"), QStringLiteral("plain A"));
    EXPECT_EQ(param(u"attachment; filename*=iso-8859-1''caf%E9"), QStringLiteral("café"));
    EXPECT_EQ(param(u"attachment; filename*=windows-1253''%D0%E1.csv"), QStringLiteral("Πα.csv"));
    // A malformed escape keeps its text.
    EXPECT_EQ(param(u"attachment; filename*=utf-8''100%zz%CE%B1"), QStringLiteral("100%zzα"));
}

TEST(FirstMailbox, DisplayNamesFromRawValues)
{
    // Only the first mailbox of a list is given, and a comma inside quotes does not end it.
    // Without a display name the comment in parentheses serves as the name, but the name of a
    // group, "Orders" here, does not. A bare address leaves the name empty, and an empty value
    // leaves both empty.
    const struct {
        const char16_t *raw;
        const char16_t *name;
        const char16_t *address;
    } cases[] = {
        {u"=?utf-8?B?zrrOsc67?= =?utf-8?B?zrc=?= <a@example.gr>", u"καλη", u"a@example.gr"},
        {u"\"Κάβα, Νίκος\" <nikos@example.gr>, other@example.gr", u"Κάβα, Νίκος", u"nikos@example.gr"},
        {u" b@example.gr\r\n (Μαρία)", u"Μαρία", u"b@example.gr"},
        {u"c@example.gr", u"", u"c@example.gr"},
        {u"Orders: d@example.gr, e@example.gr;", u"", u"d@example.gr"},
        {u"\"=?utf-8?Q?=CE=B1?=\"\r\n <f@example.gr>", u"α", u"f@example.gr"},
        {u"", u"", u""},
    };
    for (const auto &c : cases) {
        const mail::Mailbox box = mail::firstMailbox(QString::fromUtf16(c.raw));
        EXPECT_EQ(box.name, QString::fromUtf16(c.name)) << QString::fromUtf16(c.raw).toStdString();
        EXPECT_EQ(box.address, QString::fromUtf16(c.address)) << QString::fromUtf16(c.raw).toStdString();
    }
}

TEST(UnfoldHeader, NoLineBreakSurvives)
{
    EXPECT_EQ(mail::unfoldHeader(QStringLiteral(" =?utf-8?B?zrE=?=\r\n =?utf-8?B?zrI=?=\r\n")),
              QStringLiteral("=?utf-8?B?zrE=?= =?utf-8?B?zrI=?="));
    // Only the line breaks go, and the white space after them stays: the tab and the space survive
    // between the letters, while the space at the very start is trimmed.
    EXPECT_EQ(decodeHeader(mail::unfoldHeader(QStringLiteral(" a\r\n\tb\n c"))), QStringLiteral("a\tb c"));
}

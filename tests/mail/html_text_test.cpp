/*
 * Checks how HTML mail becomes plain text: htmlToText against literal pairs of input and output
 * and against long malformed input for its running time, and unescapeHtml against what Python
 * gives for the same samples. The Python comparison pairs samples and results by position, so it
 * needs exactly one line of output for each sample.
 */
#include "mail/html_entities_p.h"
#include "mail/html_text.h"

#include "tests/support/python_oracle.h"
#include "tests/support/qt_printers.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using mail::htmlToText;

TEST(HtmlToText, BlocksCellsAndHiddenElements)
{
    // Cells are joined by " | " and a bar left at the end of a line is dropped: "a" and "| x |"
    // give "a | | x". A "<" that opens no complete tag stays as text, while a comment or script
    // that is never closed takes the rest of the input with it.
    const struct {
        const char16_t *html;
        const char16_t *text;
    } cases[] = {
        {u"<p>Παραγγελία</p><p>2 κιβ νερό</p>", u"Παραγγελία\n2 κιβ νερό"},
        {u"<table><tr><td>1</td><td>Νερό</td></tr></table>", u"1 | Νερό"},
        {u"<style>p {color: red}</style>a", u"a"},
        {u"a&#150;b &nbsp;&nbsp; c", u"a–b c"},
        {u"<head><title>t</title></head><BODY>x<br/>y<BR>z</BODY>", u"x\ny\nz"},
        {u"<div>a\r\nb</div><li>   c \t d </li>", u"a\nb\nc d"},
        {u"<td>a</td><td>| x |</td>", u"a | | x"},
        {u"<!-- <p>hidden</p> -->shown<!DOCTYPE html><?xml version=\"1.0\"?>", u"shown"},
        {u"<a href=\"x>y\" title='p>q'>link</a>", u"link"},
        {u"a < b and c <3", u"a < b and c <3"},
        {u"<p unclosed", u"<p unclosed"},
        {u"x<!-- never closed <p>y", u"x"},
        {u"x<script>never closed", u"x"},
        {u"<p>a</p   ><3>", u"a\n<3>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(htmlToText(QString::fromUtf16(c.html)), QString::fromUtf16(c.text))
            << QString::fromUtf16(c.html).toStdString();
}

TEST(HtmlToText, ScriptAndStyleEndAtTheirClosingTagWhateverTheyHold)
{
    EXPECT_EQ(htmlToText(QStringLiteral("<script>if (a<b && c<!--d) x = '</p>';</SCRIPT >Νερό<p>2</p>")),
              QStringLiteral("Νερό\n2"));
    // The "<!--" inside the first style must not hide the "</style>" after it; otherwise the
    // paragraph with 1 would be swallowed up to the "-->" in the second style.
    EXPECT_EQ(htmlToText(QStringLiteral("<style>a<b{}<!-- </style><p>1</p><style>--></style>2")),
              QStringLiteral("1\n2"));
}

// Input that drives a backtracking scanner into quadratic time stays linear. A
// quadratic scan of these 200,000-piece texts takes minutes; the bound leaves room
// for a loaded machine and the sanitizer builds.
TEST(HtmlToText, HostileInputInLinearTime)
{
    const QStringList hostile = {
        QStringLiteral("<a").repeated(200000),
        QStringLiteral("<a \"").repeated(200000),
        QStringLiteral("<a '>\"").repeated(150000),
        QStringLiteral("<!").repeated(200000),
        QStringLiteral("<script>") + QStringLiteral("</scrip").repeated(100000),
        QStringLiteral("&#").repeated(200000) + QStringLiteral("&#x") + QString(200000, u'9'),
        QStringLiteral("<a ") + QString(400000, u' ') + QStringLiteral("x"),
    };
    // One timer covers all the inputs together, and the texts returned are ignored.
    QElapsedTimer timer;
    timer.start();
    for (const QString &html : hostile)
        htmlToText(html);
    EXPECT_LT(timer.elapsed(), 30000);
}

// Python's html.unescape is the oracle: every named reference of the standard,
// with and without ";", and the numeric edge cases.
TEST(HtmlEntities, AsPythonUnescapes)
{
    // The "y" follows each name directly, so a name listed without ";" is tried with a letter
    // right behind it.
    QStringList samples =
        testsupport::runPython(QStringLiteral("import html.entities\n"
                                              "for name in sorted(html.entities.html5): print('x&' + name + 'y')\n"),
                               {});
    samples += {
        QStringLiteral("&#0; &#x0; &#xD800; &#55296; &#x110000; &#99999999999999999999999; &#x10FFFF;"),
        QStringLiteral("&#128;&#x80;&#x81;&#X9f;&#150&#x96 &#159; &#13; &#1; &#x7f; &#xFFFE; &#x1FFFF; &#xFDD0;"),
        QStringLiteral("&#65&#x41;&#; &#x; &# &amp &ampx &amp; &notit; &notin; &AMP; &Amp; &lt3 &&amp; &;"),
        QStringLiteral(
            "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa; &ΑΛΦΑ; &amp\r &amp\t &#x1D504; &fjlig; &NotEqualTilde;"),
    };
    // Python reads the raw buffer because text mode would turn the "\r" in a sample into a line
    // break. The result is printed as JSON because an entity such as &NewLine; unescapes to a line
    // break, which would split one result over two lines.
    const QStringList expected = testsupport::runPython(
        QStringLiteral(
            "import html, sys, json\n"
            "for line in sys.stdin.buffer.read().decode().split('\\n')[:-1]: print(json.dumps(html.unescape(line)))\n"),
        samples);
    ASSERT_EQ(expected.size(), samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const QString ours = mail::unescapeHtml(samples[i]);
        // QJsonDocument takes an array or object at the top, so the bare JSON string is wrapped in
        // brackets and taken out as item 0.
        const QString theirs = QJsonDocument::fromJson((u'[' + expected[i] + u']').toUtf8()).array().at(0).toString();
        EXPECT_EQ(ours, theirs) << samples[i].toStdString();
    }
}

/*
 * Turns HTML into plain text lines. The scanner moves from one "<" to the next, copies the text
 * between tags with its references decoded, and puts line breaks for block tags and " | " for
 * table cells. The result is then split into lines, their white space is collapsed, and lines that
 * show nothing are dropped. The lookup helpers move forward only, so the scanner has to ask them
 * with positions that never go back.
 */
#include "mail/html_text.h"

#include "mail/html_entities_p.h"
#include "mail/text_lines.h"

#include "engine/white_space.h"

#include <QList>

#include <algorithm>

#include <optional>

namespace mail {

namespace {

bool isSpace(QChar c)
{
    return engine::isWhiteSpace(c.unicode());
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Answers "first position at or after start that holds" for starts that never
// decrease, so that repeated failed tag attempts cost linear time in all.
template <typename Predicate>
class ForwardFinder {
public:
    ForwardFinder(QStringView text, Predicate holds) : m_text(text), m_holds(holds) {}

    qsizetype from(qsizetype start)
    {
        // Nothing between the start of the last search and its result matched, so the result also
        // answers every start in between. After a search from 10 that found 40, a start of 25 gets
        // 40 without a scan. The end of the text is kept as an answer in the same way.
        if (m_found >= start && m_searchedFrom <= start)
            return m_found;
        m_searchedFrom = start;
        m_found = start;
        while (m_found < m_text.size() && !m_holds(m_text[m_found]))
            ++m_found;
        return m_found;
    }

private:
    QStringView m_text;
    Predicate m_holds;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// Where the attributes of a tag end. Outside quotes a tag ends at ">"; a quoted
// value may hold ">"; an unclosed quote or a missing ">" fails the tag. The answer
// for each quote or ">" is worked out once, from the end of the text backwards.
class TagEnds {
public:
    explicit TagEnds(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'>' || text[i] == u'"' || text[i] == u'\'')
                m_marks.append({i, text[i].unicode(), -1});
        }
        qsizetype nextDouble = -1;
        qsizetype nextSingle = -1;
        for (qsizetype k = m_marks.size() - 1; k >= 0; --k) {
            Mark &mark = m_marks[k];
            if (mark.kind == u'>') {
                mark.tagEnd = mark.position;
                continue;
            }
            qsizetype &nextSame = mark.kind == u'"' ? nextDouble : nextSingle;
            // After the partner quote the scan is outside quotes again, so the next mark decides,
            // and its answer is already known. In <a title="x>y"> the opening quote takes the
            // answer of the mark after the closing quote, the final ">", and skips the one inside.
            // A quote without a partner keeps -1.
            if (nextSame >= 0 && nextSame + 1 < m_marks.size())
                mark.tagEnd = m_marks[nextSame + 1].tagEnd;
            nextSame = k;
        }
    }

    // The position of the ">" that closes attributes starting at start, or -1.
    qsizetype from(qsizetype start)
    {
        // The index does not go back, so a smaller start than before would get a wrong answer.
        while (m_next < m_marks.size() && m_marks[m_next].position < start)
            ++m_next;
        return m_next < m_marks.size() ? m_marks[m_next].tagEnd : -1;
    }

private:
    struct Mark {
        qsizetype position;
        char16_t kind;
        qsizetype tagEnd;
    };
    QList<Mark> m_marks;
    qsizetype m_next = 0;
};

struct Tag {
    QString name;  // lower case
    bool closing = false;
    bool selfClosing = false;
    qsizetype end = 0;  // after ">"
};

bool isBlock(const QString &name)
{
    static const QStringList blocks = {
        QStringLiteral("p"),  QStringLiteral("div"),   QStringLiteral("br"), QStringLiteral("tr"),
        QStringLiteral("li"), QStringLiteral("h1"),    QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("table"), QStringLiteral("ul"), QStringLiteral("ol"),
    };
    return blocks.contains(name);
}

bool isHidden(const QString &name)
{
    return name == u"style" || name == u"script" || name == u"head";
}

class Scanner {
public:
    explicit Scanner(QStringView html)
        : m_html(html)
        , m_nextLt(html, [](QChar c) { return c == u'<'; })
        , m_nextGt(html, [](QChar c) { return c == u'>'; })
        , m_nameEnd(html, [](QChar c) { return isSpace(c) || c == u'/' || c == u'>'; })
        , m_tagEnds(html)
    {}

    QString run()
    {
        qsizetype search = 0;
        // A "<" that begins no token only moves the search on, while m_position stays. In "a < b
        // <b>" the first "<" is therefore written out with the text when the real tag is reached.
        while ((search = m_nextLt.from(search)) < m_html.size()) {
            const qsizetype start = search;
            if (!handleToken(start))
                search = start + 1;
            else
                search = m_position;
        }
        // Writes what follows the last token, or the whole input when it has none.
        writeText(m_html.size());
        return m_out;
    }

private:
    // Handles the token at start, if one begins there; false when "<" is text.
    bool handleToken(qsizetype start)
    {
        const QStringView rest = m_html.sliced(start);
        if (rest.startsWith(u"<!--")) {
            const qsizetype close = m_html.indexOf(u"-->", start + 4);
            writeText(start);
            // A comment that is never closed takes the rest of the input with it, whereas "<!" or
            // "<?" without a ">" is left as text.
            m_position = close < 0 ? m_html.size() : close + 3;
            return true;
        }
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            const qsizetype close = m_nextGt.from(start + 2);
            if (close >= m_html.size())
                return false;
            writeText(start);
            m_position = close + 1;
            return true;
        }
        const std::optional<Tag> tag = readTag(start);
        if (!tag)
            return false;
        // The text before the tag must be written first: writeText starts at the old m_position
        // and goes by the old skip depth, and both change below.
        writeText(start);
        m_position = tag->end;
        if (tag->closing) {
            endAction(tag->name);
            return true;
        }
        startAction(tag->name);
        // A self-closing tag is opened and closed at once, so "<script/>" hides nothing after it.
        // The content of script and style is jumped over, because a "<" in code such as "a<b"
        // could pass for a tag. The jump stops before the closing tag, which the main loop then
        // reads to lower the skip depth again.
        if (tag->selfClosing)
            endAction(tag->name);
        else if (tag->name == u"script" || tag->name == u"style")
            m_position = closingTagOf(tag->name, m_position);
        return true;
    }

    std::optional<Tag> readTag(qsizetype start)
    {
        Tag tag;
        qsizetype i = start + 1;
        if (i < m_html.size() && m_html[i] == u'/') {
            tag.closing = true;
            ++i;
        }
        // A name must begin with a letter, which keeps "3 < 5" as text.
        if (i >= m_html.size() || !isAsciiLetter(m_html[i]))
            return std::nullopt;
        const qsizetype nameEnd = m_nameEnd.from(i + 1);
        if (nameEnd >= m_html.size())
            return std::nullopt;
        // When the name runs straight into ">" there are no attributes and no quotes to consider.
        const qsizetype close = m_html[nameEnd] == u'>' ? nameEnd : m_tagEnds.from(nameEnd);
        if (close < 0)
            return std::nullopt;
        tag.name = m_html.sliced(i, nameEnd - i).toString().toLower();
        QStringView attributes = m_html.sliced(nameEnd, close - nameEnd);
        // White space before ">" is cut so that "<br / >" still counts as self-closing.
        while (!attributes.isEmpty() && isSpace(attributes.last()))
            attributes.chop(1);
        tag.selfClosing = attributes.endsWith(u'/');
        tag.end = close + 1;
        return tag;
    }

    // The start of "</name>" (white space allowed before ">"), any case, or the end.
    qsizetype closingTagOf(const QString &name, qsizetype from) const
    {
        for (qsizetype at = m_html.indexOf(u"</", from); at >= 0; at = m_html.indexOf(u"</", at + 2)) {
            qsizetype i = at + 2;
            // The name alone is not enough: only white space may stand between it and ">", so
            // "</scripts>" does not end a script.
            if (m_html.sliced(i).startsWith(name, Qt::CaseInsensitive)) {
                i += name.size();
                while (i < m_html.size() && isSpace(m_html[i]))
                    ++i;
                if (i < m_html.size() && m_html[i] == u'>')
                    return at;
            }
        }
        return m_html.size();
    }

    void startAction(const QString &name)
    {
        // Each cell start adds a separator, also before the first cell.
        // "<tr><td>A</td><td>2</td></tr>" gives " | A | 2" between line breaks, and collapsedLine
        // later removes the leading bar.
        if (isHidden(name))
            ++m_skipDepth;
        else if (isBlock(name))
            m_out.append(u'\n');
        else if (name == u"td" || name == u"th")
            m_out.append(QStringLiteral(" | "));
    }

    void endAction(const QString &name)
    {
        // The depth stops at zero. A stray "</head>" would otherwise take it to -1, and writeText,
        // which writes only at zero, would drop the text that follows.
        if (isHidden(name))
            m_skipDepth = std::max(0, m_skipDepth - 1);
        else if (isBlock(name))
            m_out.append(u'\n');
    }

    void writeText(qsizetype end)
    {
        // References are decoded only after the tags are found, so "&lt;b&gt;" comes out as
        // visible text and is not taken for a tag.
        if (m_skipDepth == 0 && end > m_position)
            m_out.append(unescapeHtml(m_html.sliced(m_position, end - m_position)));
    }

    // A view, not a copy: the HTML must outlive the scanner.
    QStringView m_html;
    ForwardFinder<bool (*)(QChar)> m_nextLt;
    ForwardFinder<bool (*)(QChar)> m_nextGt;
    ForwardFinder<bool (*)(QChar)> m_nameEnd;
    TagEnds m_tagEnds;
    qsizetype m_position = 0;
    int m_skipDepth = 0;
    QString m_out;
};

QString collapsedLine(const QString &line)
{
    QString out = engine::words(line).join(u' ');
    qsizetype begin = 0;
    qsizetype end = out.size();
    // Takes one unbroken run of bars from each end and stops at a space, so "| | 5 |" becomes "|
    // 5".
    while (begin < end && out[begin] == u'|')
        ++begin;
    while (end > begin && out[end - 1] == u'|')
        --end;
    return engine::trimmed(QStringView(out).sliced(begin, end - begin));
}

// A byte-order mark or a zero-width character, which editors leave in
// paragraphs that show empty (U+200B to U+200D, U+2060, U+FEFF).
bool isInvisible(QChar c)
{
    return (c >= QChar(0x200B) && c <= QChar(0x200D)) || c == QChar(0x2060) || c == QChar(0xFEFF);
}

bool showsEmpty(const QString &line)
{
    // Also true for a line without characters, so this one test drops blank lines as well.
    return std::all_of(line.begin(), line.end(), [](QChar c) { return isInvisible(c) || engine::isSpaceUnit(c); });
}

}  // namespace

QString htmlToText(const QString &html)
{
    QString text = Scanner(html).run();
    // This comes after the scan because "&nbsp;" turns into U+00A0 only there.
    text.replace(QChar(0xA0), u' ');
    QStringList lines;
    for (const QString &piece : splitLines(text)) {
        QString line = collapsedLine(piece);
        if (!showsEmpty(line))
            lines.append(std::move(line));
    }
    return lines.join(u'\n');
}

}  // namespace mail

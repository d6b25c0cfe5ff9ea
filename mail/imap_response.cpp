/*
 * Splits one IMAP answer into atoms, strings, NIL and nested lists. ImapParser moves a single
 * position through the line, starting after the tag, and each next() returns the value found
 * there. Literals are stored apart from the line and taken in order, so values have to be read
 * from left to right.
 */
#include "mail/imap_response_p.h"

namespace mail {

namespace {

// Deeper nesting than any real body structure; stops a hostile answer from exhausting the stack.
constexpr int maxDepth = 64;

bool endsAtom(char c)
{
    return c == ' ' || c == '(' || c == ')';
}

}  // namespace

bool ImapValue::isAtom(QByteArrayView word) const
{
    return kind == Kind::Atom && text.compare(word, Qt::CaseInsensitive) == 0;
}

QByteArray ImapValue::bytes() const
{
    // NIL and lists give empty bytes, so callers need no test of their own.
    return kind == Kind::Atom || kind == Kind::String ? text : QByteArray();
}

QByteArray ImapResponse::tag() const
{
    // A bare "+" without a space is a tag too.
    const qsizetype space = line.indexOf(' ');
    return space < 0 ? line : line.left(space);
}

ImapParser::ImapParser(const ImapResponse &response) : m_response(response)
{
    const qsizetype space = response.line.indexOf(' ');
    m_at = space < 0 ? response.line.size() : space + 1;
}

std::optional<ImapValue> ImapParser::next()
{
    return value(0);
}

QByteArray ImapParser::rest()
{
    skipSpaces();
    QByteArray text = m_response.line.mid(m_at);
    m_at = m_response.line.size();
    return text;
}

std::optional<ImapValue> ImapParser::value(int depth)
{
    skipSpaces();
    const QByteArray &line = m_response.line;
    // The closing parenthesis is left in place for the list that is being read, which steps over
    // it below.
    if (m_at >= line.size() || line.at(m_at) == ')' || depth > maxDepth)
        return std::nullopt;
    const char c = line.at(m_at);
    if (c == '"')
        return quoted();
    if (c == '{')
        return literal();
    if (c != '(')
        return atom();
    ++m_at;
    ImapValue list;
    list.kind = ImapValue::Kind::List;
    while (auto item = value(depth + 1))
        list.items.append(std::move(*item));
    if (m_at < line.size() && line.at(m_at) == ')')
        ++m_at;
    return list;
}

ImapValue ImapParser::quoted()
{
    const QByteArray &line = m_response.line;
    ImapValue string;
    string.kind = ImapValue::Kind::String;
    ++m_at;
    while (m_at < line.size() && line.at(m_at) != '"') {
        // A backslash is dropped and the character after it kept, even a quote: "a\"b" is read as
        // a"b.
        if (line.at(m_at) == '\\' && m_at + 1 < line.size())
            ++m_at;
        string.text += line.at(m_at++);
    }
    ++m_at;
    return string;
}

ImapValue ImapParser::literal()
{
    const QByteArray &line = m_response.line;
    const qsizetype close = line.indexOf('}', m_at);
    m_at = close < 0 ? line.size() : close + 1;
    ImapValue string;
    string.kind = ImapValue::Kind::String;
    // A marker with no literal left gives an empty string.
    if (m_literal < m_response.literals.size())
        string.text = m_response.literals.at(m_literal++);
    return string;
}

ImapValue ImapParser::atom()
{
    const QByteArray &line = m_response.line;
    const qsizetype start = m_at;
    // A section such as BODY[HEADER.FIELDS (DATE)] belongs to its atom, spaces and all.
    int brackets = 0;
    while (m_at < line.size() && (brackets > 0 || !endsAtom(line.at(m_at)))) {
        const char c = line.at(m_at++);
        brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
    }
    ImapValue word;
    word.text = line.mid(start, m_at - start);
    // Only a bare NIL means no value; a quoted "NIL" goes through quoted() and stays text.
    word.kind = word.text.compare("NIL", Qt::CaseInsensitive) == 0 ? ImapValue::Kind::Nil : ImapValue::Kind::Atom;
    if (word.kind == ImapValue::Kind::Nil)
        word.text.clear();
    return word;
}

void ImapParser::skipSpaces()
{
    while (m_at < m_response.line.size() && m_response.line.at(m_at) == ' ')
        ++m_at;
}

}  // namespace mail

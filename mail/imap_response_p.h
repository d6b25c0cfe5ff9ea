#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace mail {

// One value of an IMAP answer.
struct ImapValue {
    enum class Kind { Atom, String, Nil, List };
    Kind kind = Kind::Nil;
    QByteArray text;  // an atom's or a string's bytes
    QList<ImapValue> items;

    bool isAtom(QByteArrayView word) const;
    bool isList() const { return kind == Kind::List; }
    // A string or an atom; NIL and lists read as empty.
    QByteArray bytes() const;
};

// One answer as it came off the wire: its line, in which every "{n}" stands for
// the next of the literals, whose bytes were read aside.
struct ImapResponse {
    QByteArray line;
    QList<QByteArray> literals;

    // "*", "+" or the tag of a command.
    QByteArray tag() const;
};

// Reads the values of an answer one by one, from after its tag.
class ImapParser {
public:
    explicit ImapParser(const ImapResponse &response);

    // The next value; none at the end of the line.
    std::optional<ImapValue> next();
    // The rest of the line as text (a status answer's words).
    QByteArray rest();

private:
    std::optional<ImapValue> value(int depth);
    ImapValue quoted();
    ImapValue literal();
    ImapValue atom();
    void skipSpaces();

    const ImapResponse &m_response;
    qsizetype m_at = 0;
    qsizetype m_literal = 0;
};

}  // namespace mail

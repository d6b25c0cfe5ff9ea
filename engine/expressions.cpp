/*
 * Compiles patterns after rewriting shorthand into explicit character classes, so that letters of
 * any script, white space, line breaks and the end of the text mean the same in each pattern. re
 * sends a pattern through pyRe and then toPcre; reFull adds anchors before that; compileDirect
 * uses toPcre alone. All of them end in compiled, which builds the expression.
 */
#include "engine/expressions.h"

#include "engine/white_space.h"

namespace engine {

QString pyRe(const QString &pattern)
{
    static const QString wordChar = QStringLiteral("[\\p{L}\\p{N}_]");
    // True where a word character stands on exactly one side. The negative lookarounds also hold
    // at the ends of the text, so the boundary after the T in "0.7LT" is found when nothing
    // follows.
    static const QString boundary = QStringLiteral("(?:(?<=") + wordChar + QStringLiteral(")(?!") + wordChar
                                    + QStringLiteral(")|(?<!") + wordChar + QStringLiteral(")(?=") + wordChar
                                    + QStringLiteral("))");
    QString result = pattern;
    result.replace(QStringLiteral("\\b"), boundary);
    result.replace(QStringLiteral("[\\w"), QStringLiteral("[\\p{L}\\p{N}_"));
    result.replace(QStringLiteral("[^\\w"), QStringLiteral("[^\\p{L}\\p{N}_"));
    return result;
}

// Makes one pass and tracks whether it is inside a character class, because the same character
// needs a different rewrite there.
QString toPcre(const QString &pattern)
{
    static const QString space = whiteSpaceClassBody();
    static const QString anyButLineBreak = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // An escape is consumed as a pair, so "\." stays a literal dot and "\]" does not close a
        // class. Inside a class "\s" adds only the bare members, since brackets of its own would
        // end the class early: "[;,\s]" stays one class.
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern[++i];
            if (next == u's')
                out += inClass ? space : u'[' + space + u']';
            else if (next == u'S' && !inClass)
                out += QStringLiteral("[^") + space + u']';
            else
                out += c, out += next;
            continue;
        }
        // Within a class "." and "$" are literal, so "[.,]" passes through unchanged.
        if (inClass) {
            out += c;
            if (c == u']')
                inClass = false;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" is a literal member, not the end.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'^')
                out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == u']')
                out += pattern[++i];
        } else if (c == u'.') {
            out += anyButLineBreak;
        } else if (c == u'$') {
            // Without multi-line mode "$" means the end of the text only.
            out += QStringLiteral("\\z");
        } else {
            out += c;
        }
    }
    return out;
}

static QRegularExpression compiled(const QString &pcrePattern, bool ignoreCase)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (ignoreCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(pcrePattern, options);
    // Compiles the pattern now instead of during later matches. The check below works only in
    // builds with assertions; elsewhere an invalid pattern is returned as an invalid expression.
    expression.optimize();
    Q_ASSERT_X(expression.isValid(), "engine::re", qPrintable(expression.errorString() + u' ' + pcrePattern));
    return expression;
}

QRegularExpression re(const QString &pattern, bool ignoreCase)
{
    return compiled(toPcre(pyRe(pattern)), ignoreCase);
}

QRegularExpression reFull(const QString &pattern)
{
    // The group makes the anchors apply to all alternatives: "a|b" becomes "^(?:a|b)$", whereas
    // "^a|b$" would accept any text starting with a. toPcre turns the "$" into "\z", so a trailing
    // line break does not match.
    return re(QStringLiteral("^(?:") + pattern + QStringLiteral(")$"));
}

// Skips pyRe, so "\b" and "\w" keep the library's own meaning, and is case-sensitive.
QRegularExpression compileDirect(const QString &pattern)
{
    return compiled(toPcre(pattern), false);
}

}  // namespace engine

/*
 * Decodes HTML character references in one pass from left to right. Text without "&" is returned
 * as it is; otherwise each "&" is tried as a decimal, a hexadecimal and then a named reference,
 * and stays as text when none fits. The readers append to the shared output and return the index
 * where the scan goes on, so decoded text is not scanned again: "&amp;lt;" gives "&lt;".
 */
#include "mail/html_entities_p.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace mail {

namespace {

struct NamedReference {
    const char *name;
    char32_t first;
    char32_t second;
};

// The binary search in findName needs these entries in the byte order of strcmp, upper case before
// lower case.
constexpr NamedReference namedReferences[] = {
#include "mail/html_entities_table.inc"
};

const NamedReference *findName(QStringView name)
{
    if (name.size() > 40)
        return nullptr;
    const QByteArray key = name.toLatin1();
    const auto *end = std::end(namedReferences);
    const auto *found = std::lower_bound(std::begin(namedReferences), end, key,
                                         [](const NamedReference &entry, const QByteArray &wanted) {
                                             return std::strcmp(entry.name, wanted.constData()) < 0;
                                         });
    // The search gives the first entry not below the key, which may be another name, so equality
    // is still checked.
    return found != end && key == found->name ? found : nullptr;
}

void appendCodePoint(QString &out, char32_t code)
{
    // Zero marks an unused second character of a named reference, so it adds nothing.
    if (code == 0)
        return;
    out.append(QString::fromUcs4(&code, 1));
}

// Codes 0x80-0x9F as Windows-1252 reads them; its five unassigned bytes stay controls.
char32_t c1Replacement(char32_t code)
{
    static const std::array<char32_t, 32> table = [] {
        QByteArray bytes;
        for (int b = 0x80; b <= 0x9F; ++b)
            bytes.append(char(b));
        QStringDecoder windows1252("windows-1252");
        const QList<uint> points = QString(windows1252.decode(bytes)).toUcs4();
        std::array<char32_t, 32> result{};
        // A byte the decoder rejects, or one missing from its result, keeps its own code as the
        // value.
        for (int i = 0; i < 32; ++i)
            result[size_t(i)] = i < points.size() && points[i] != 0xFFFD ? points[i] : char32_t(0x80 + i);
        return result;
    }();
    // The code must lie in 0x80 to 0x9F; anything else would index outside the table.
    return table[code - 0x80];
}

bool isDroppedCode(char32_t code)
{
    // The last test catches the final two codes of every plane, such as 0x1FFFE and 0x1FFFF.
    return (code >= 0x01 && code <= 0x08) || code == 0x0B || (code >= 0x0E && code <= 0x1F)
           || (code >= 0x7F && code <= 0x9F) || (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

void appendNumeric(QString &out, char32_t code)
{
    // The order of the cases matters: isDroppedCode also covers 0x80 to 0x9F, so those codes must
    // be replaced before it is asked. "&#150;" becomes an en dash that way.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        appendCodePoint(out, 0xFFFD);
    else if (code == 0x0D)
        out.append(u'\r');
    else if (code >= 0x80 && code <= 0x9F)
        appendCodePoint(out, c1Replacement(code));
    else if (!isDroppedCode(code))
        appendCodePoint(out, code);
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// A numeric reference from its first digit; returns the index after it. The value
// saturates above the Unicode range, so any number of digits is read in one pass.
qsizetype readNumeric(QStringView text, qsizetype i, int base, QString &out)
{
    char32_t code = 0;
    // The cap is applied at each digit, so the product stays far below 32 bits. Without it
    // "&#4294967361;" would wrap round to 65 and read as "A".
    for (; i < text.size() && digitValue(text[i], base) >= 0; ++i)
        code = std::min<char32_t>(code * char32_t(base) + char32_t(digitValue(text[i], base)), 0x110000);
    if (i < text.size() && text[i] == u';')
        ++i;
    appendNumeric(out, code);
    return i;
}

bool endsName(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\f':
    case u' ':
    case u'<':
    case u'&':
    case u'#':
    case u';':
        return true;
    default:
        return false;
    }
}

void appendNamed(QString &out, const NamedReference &reference)
{
    appendCodePoint(out, reference.first);
    appendCodePoint(out, reference.second);
}

// A named reference from the character after "&"; returns the index after what
// was consumed. Without a full match, the longest legacy name that begins it wins.
qsizetype readNamed(QStringView text, qsizetype start, QString &out)
{
    qsizetype end = start;
    // The scan takes at most 32 characters, which bounds the prefix search below for a long run
    // after "&".
    while (end < text.size() && end - start < 32 && !endsName(text[end]))
        ++end;
    if (end < text.size() && text[end] == u';')
        ++end;
    const QStringView name = text.sliced(start, end - start);
    if (const NamedReference *whole = findName(name)) {
        appendNamed(out, *whole);
        return end;
    }
    // Tries ever shorter beginnings, so "&notit;" finds "not" and gives "¬it;". The remainder,
    // with its ";", is copied as text.
    for (qsizetype length = name.size() - 1; length > 1; --length) {
        if (const NamedReference *prefix = findName(name.first(length))) {
            appendNamed(out, *prefix);
            out.append(name.sliced(length));
            return end;
        }
    }
    out.append(u'&');
    out.append(name);
    return end;
}

}  // namespace

QString unescapeHtml(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'&') {
            out.append(c);
            ++i;
            continue;
        }
        // Past the end this gives a null character, which is no digit, so a reference cut short is
        // not read as a number.
        const auto at = [&](qsizetype k) { return k < text.size() ? text[k] : QChar(); };
        if (at(i + 1) == u'#' && digitValue(at(i + 2), 10) >= 0) {
            i = readNumeric(text, i + 2, 10, out);
        } else if (at(i + 1) == u'#' && (at(i + 2) == u'x' || at(i + 2) == u'X') && digitValue(at(i + 3), 16) >= 0) {
            i = readNumeric(text, i + 3, 16, out);
        } else if (i + 1 < text.size() && !endsName(text[i + 1])) {
            i = readNamed(text, i + 1, out);
        } else {
            // A bare "&", or "&#" without a digit, ends up here; the characters after it are then
            // copied in the normal way.
            out.append(c);
            ++i;
        }
    }
    return out;
}

}  // namespace mail

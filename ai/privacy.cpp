#include "ai/privacy.h"

#include "engine/expressions.h"
#include "engine/text_keys.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace ai {

namespace {

struct Mask {
    QRegularExpression expression;
    QString replacement;
};

// Compiled with the meaning they were written with: "\b" and "\w" are ASCII, so
// that "ΑΦΜ:094123456ΔΟΥ" ends its number where the Greek word starts.
QRegularExpression asWritten(const QString &pattern, bool ignoreCase = false)
{
    return engine::compileDirect(ignoreCase ? QStringLiteral("(?i)") + pattern : pattern);
}

// The e-mail mask reads "\w" as any Unicode letter or digit and "_" (the
// engine's reading), so that an address written in Greek letters is masked too;
// "\d" is ASCII. A street abbreviation starts a word: "ΑΠΛ. ΣΙΡΟΠΙ 1" and
// "ΚΟΚΤΕΪΛ. ΣΙΡΟΠΙ 6" are item lines. A phone number is matched in every
// grouping Greek numbers are written in, but not as the item code after "κωδ.".
const std::vector<Mask> &masks()
{
    static const QString gap = QStringLiteral("[\\s.-]?");
    static const QString phone = QStringLiteral("(?<![\\d])(?<!(?i:κωδ)\\.)(?<!(?i:κωδ)\\.\\s)(?:(?:\\+|00)30") + gap
                                 + QStringLiteral(")?(?:")
                                 // 3+3+4
                                 + QStringLiteral("(?:2\\d{2}|69\\d)") + gap + QStringLiteral("\\d{3}") + gap
                                 + QStringLiteral("\\d{4}")
                                 // 4+6 and 4+3+3
                                 + QStringLiteral("|(?:2\\d{3}|69\\d{2})") + gap + QStringLiteral("\\d{3}") + gap
                                 + QStringLiteral("\\d{3}")
                                 // 5+5
                                 + QStringLiteral("|(?:2\\d{4}|69\\d{3})") + gap + QStringLiteral("\\d{5}")
                                 + QStringLiteral(")(?![\\d])");
    static const std::vector<Mask> all{
        {engine::re(QStringLiteral("[\\w.+-]+@[\\w-]+(?:\\.[\\w-]+)+")), QStringLiteral("[EMAIL]")},
        {asWritten(QStringLiteral("\\b[A-Z]{2}\\d{2}(?:[ ]?[0-9A-Z]{4}){3,7}(?:[ ]?[0-9A-Z]{1,3})?\\b")),
         QStringLiteral("[IBAN]")},
        {asWritten(QStringLiteral("(?:Α\\.?\\s?Φ\\.?\\s?Μ\\.?|VAT(?:\\s?No)?|ΑΦΜ)\\s*[:.]?\\s*(?:EL|GR)?\\s*\\d{9}\\b"),
                   true),
         QStringLiteral("ΑΦΜ [ΑΦΜ]")},
        {asWritten(QStringLiteral("(?:Τ\\.?\\s?Κ\\.?|T\\.?K\\.?)\\s*[:.]?\\s*\\d{3}\\s?\\d{2}\\b"), true),
         QStringLiteral("[ΤΚ]")},
        {asWritten(QStringLiteral("(?<![\\p{L}\\p{N}_])(?:οδός|οδ\\.|Λεωφ(?:όρος|\\.)|Λ\\.|πλατεία|πλ\\.)\\s+"
                                  "[^\\d,\\n]{2,40}?\\s*\\d{1,4}[α-ωΑ-Ωa-zA-Z]?"),
                   true),
         QStringLiteral("[ΔΙΕΥΘΥΝΣΗ]")},
        {asWritten(phone), QStringLiteral("[ΤΗΛ]")},
    };
    return all;
}

// The text upper-cased without accents, with where each folded character came
// from, so that a match in the folded text names its span in the text.
struct Folded {
    QString text;
    std::vector<qsizetype> from;
    std::vector<qsizetype> to;
};

Folded folded(const QString &text)
{
    Folded result;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString piece = engine::plainUpper(QStringView(text).mid(i, length));
        if (piece.isEmpty() && !result.to.empty())
            result.to.back() = i + length;  // a combining mark belongs to the letter before it
        for (const QChar c : piece) {
            result.text += c;
            result.from.push_back(i);
            result.to.push_back(i + length);
        }
        i += length;
    }
    return result;
}

QString replacedIgnoringAccents(const QString &text, const QString &name, const QString &by)
{
    const QString key = folded(name).text;
    if (key.isEmpty())
        return text;
    const Folded where = folded(text);
    QString result;
    qsizetype copied = 0;
    for (qsizetype at = where.text.indexOf(key); at >= 0; at = where.text.indexOf(key, at + key.size())) {
        const qsizetype start = where.from[at];
        if (start < copied)
            continue;
        result += QStringView(text).mid(copied, start - copied);
        result += by;
        copied = where.to[at + key.size() - 1];
    }
    result += QStringView(text).mid(copied);
    return result;
}

// Longest first; equal lengths keep their order.
QList<std::pair<QString, QString>> longestFirst(QList<std::pair<QString, QString>> pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    return pairs;
}

}  // namespace

QString maskPersonalData(const QString &text)
{
    QString result = text;
    for (const Mask &mask : masks())
        result.replace(mask.expression, mask.replacement);
    return result;
}

QString Privacy::alias(const QString &name, const QString &kind)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    const bool oneWordSender =
        kind == senderKind && std::none_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); });
    if (!oneWordSender)
        m_oneWordSenders.remove(trimmed);
    for (const auto &[real, pseudonym] : m_names)
        if (real == trimmed)
            return pseudonym;
    if (oneWordSender)
        m_oneWordSenders.insert(trimmed);
    QString pseudonym = kind + u' ' + QString::number(++m_counter);
    m_names.append({trimmed, pseudonym});
    return pseudonym;
}

QString Privacy::redact(const QString &text) const
{
    QString result = text;
    for (const auto &[real, pseudonym] : longestFirst(m_names))
        if (real.size() >= 3 && !m_oneWordSenders.contains(real))
            result = replacedIgnoringAccents(result, real, pseudonym);
    return maskPersonalData(result);
}

platform::Json Privacy::redactJson(const platform::Json &value) const
{
    if (value.is_string())
        return platform::toUtf8(redact(platform::fromUtf8(value.get_ref<const std::string &>())));
    if (!value.is_structured())
        return value;
    platform::Json result = value;
    for (auto &member : result)
        member = redactJson(member);
    return result;
}

QString Privacy::restore(const QString &text) const
{
    return restored(text, nullptr);
}

QString Privacy::restoreArgument(const QString &text)
{
    QSet<QString> brought;
    QString result = restored(text, &brought);
    m_oneWordSenders.subtract(brought);
    return result;
}

QString Privacy::restored(const QString &text, QSet<QString> *brought) const
{
    QList<std::pair<QString, QString>> byPseudonym;
    for (const auto &[real, pseudonym] : m_names)
        byPseudonym.append({pseudonym, real});
    QString result = text;
    for (const auto &[pseudonym, real] : longestFirst(byPseudonym)) {
        qsizetype at = result.indexOf(pseudonym);
        while (at >= 0) {
            const qsizetype end = at + pseudonym.size();
            // Not inside a longer number: "Πελάτης 1" is no part of "Πελάτης 12".
            if (end < result.size() && result[end].isDigit()) {
                at = result.indexOf(pseudonym, end);
                continue;
            }
            result.replace(at, pseudonym.size(), real);
            if (brought)
                brought->insert(real);
            at = result.indexOf(pseudonym, at + real.size());
        }
    }
    return result;
}

}  // namespace ai

/*
 * Rewrites the Greek words of a line in Latin letters, first by letter pairs and then by single
 * letters. greekToLatin decides word by word what stays Greek and hands the normalized parts of
 * the others to _translit, whose tables hold only unaccented capitals.
 */
#include "engine/greek_to_latin_p.h"

#include "engine/canon_p.h"
#include "engine/expressions.h"
#include "engine/line_words_p.h"
#include "engine/quantity_expressions_p.h"
#include "engine/text_keys.h"

#include <QStringList>

namespace engine {

namespace {

struct Digraph {
    std::u16string_view greek;
    const char16_t *latin;
};

constexpr Digraph digraphs[] = {
    {u"ΟΥ", u"OU"}, {u"ΑΙ", u"AI"}, {u"ΕΙ", u"EI"}, {u"ΟΙ", u"OI"}, {u"ΓΓ", u"NG"},
    {u"ΓΚ", u"G"},  {u"ΜΠ", u"B"},  {u"ΝΤ", u"D"},  {u"ΤΣ", u"TS"}, {u"ΤΖ", u"TZ"},
};

constexpr std::u16string_view letters = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ";
// Matched to letters by position. The assertion below catches a different length but not a swapped
// order.
constexpr const char16_t *letterSounds[] = {u"A", u"V", u"G", u"D", u"E", u"Z", u"I", u"TH", u"I", u"K",  u"L",  u"M",
                                            u"N", u"X", u"O", u"P", u"R", u"S", u"T", u"Y",  u"F", u"CH", u"PS", u"O"};
static_assert(std::size(letterSounds) == letters.size());

bool keepsItsScript(const QString &part)
{
    return synonyms().contains(part) || stopWords().contains(part) || isQuantityWord(part);
}

}  // namespace

const QRegularExpression &_greek()
{
    static const QRegularExpression greek = compileDirect(QStringLiteral("[Α-Ωα-ωΆ-Ώά-ώ]"));
    return greek;
}

QString _translit(QStringView word)
{
    QString out;
    for (qsizetype i = 0; i < word.size();) {
        const auto rest =
            std::u16string_view(reinterpret_cast<const char16_t *>(word.utf16()) + i, size_t(word.size() - i));
        const Digraph *digraph = nullptr;
        // Pairs are tried before single letters: ΟΥ becomes OU, where letter by letter it would
        // give OY. Each entry must be two units long, as the step below skips exactly two.
        for (const Digraph &d : digraphs) {
            if (rest.starts_with(d.greek)) {
                digraph = &d;
                break;
            }
        }
        if (digraph) {
            out += QString::fromUtf16(digraph->latin);
            i += 2;
            continue;
        }
        // Characters outside the table, such as digits and Latin letters, are copied unchanged.
        const auto at = letters.find(word[i].unicode());
        if (at != std::u16string_view::npos)
            out += QString::fromUtf16(letterSounds[at]);
        else
            out += word[i];
        ++i;
    }
    return out;
}

QString greekToLatin(QStringView line)
{
    QStringList out;
    for (const QString &word : words(line)) {
        const QStringList parts = words(norm(word));
        bool keep = !_greek().match(word).hasMatch() || parts.isEmpty();
        // A single part that keeps its script keeps the whole word, and it is then appended as
        // written, not normalized. A transliterated word may instead come out as several, one for
        // each part.
        for (qsizetype i = 0; !keep && i < parts.size(); ++i)
            keep = keepsItsScript(parts[i]);
        if (keep) {
            out.append(word);
            continue;
        }
        QStringList latin;
        for (const QString &part : parts)
            latin.append(_translit(part));
        out.append(latin.join(u' '));
    }
    return out.join(u' ');
}

}  // namespace engine

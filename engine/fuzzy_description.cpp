/*
 * Finds the catalog item that an order line describes in words. _fuzzy strips the quantities, has
 * the extractor shortlist names, drops those that share too few words with the line, and ranks the
 * rest by a key compared slot by slot. rankPackAndSize fills one slot of that key, so it has to
 * run after the candidates are collected and before the best is picked. The winner's similarity,
 * capped for weak evidence, must pass a threshold before _row builds the result. _vocabFix works
 * apart from this, respelling unknown words from the catalog's vocabulary; both paths tolerate
 * misspelling through _sameWord.
 */
#include "engine/fuzzy_description_p.h"

#include "engine/canon_p.h"
#include "engine/expressions.h"
#include "engine/fuzzy_score.h"
#include "engine/line_preparation_p.h"
#include "engine/line_words_p.h"
#include "engine/pack_and_size_p.h"
#include "engine/quantity_expressions_p.h"
#include "engine/text_keys.h"
#include "engine/text_keys_p.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <vector>

namespace engine {

namespace {

// A description score above this is a match.
constexpr int acceptAbove = 71;

const QRegularExpression &promo()
{
    // The alternatives are not anchored, so a stem such as ΚΑΠΕΛ matches with any ending. The last
    // one takes very small volumes: "5 CL" and "50 ML" match, while "35 CL" and "250 ML" do not,
    // because the lookbehind refuses a digit, comma or point in front of the number.
    static const QRegularExpression expression = compileDirect(QStringLiteral(
        "ΠΟΔΙΑ|ΔΙΑΦΗΜ|ΔΙΑΦ ΔΩΡ|ΔΩΡΕΑΝ|PARASOL|ΟΜΠΡΕΛ|POSTER|ΑΦΙΣ|ΦΥΛΛΑΔ|ΚΑΠΕΛ|ΜΠΛΟΥΖ|SHIRT|ΣΟΥΒΕΡ|COASTER|NEON|"
        "BARMAT|BAR MAT|ΠΟΤΗΡΙ|GLASS|ΧΑΡΤΟΚΙΒΩΤ|ΜΕΖΟΥΡ|ΣΤΑΝΤ|ΣΦΗΝΑΚ|MINIATURE|ΜΙΝΙΑΤΟΥΡ|XMAS PACK|GIFT PACK|"
        "GIFT BOX|PET BAG|(?<![\\d,.])(?:[1-5] ?CL|[1-5]0 ?ML)(?![A-Z])"));
    return expression;
}

bool isQuantityOrUnitWord(const QString &word)
{
    return isQuantityWord(word) || _latBack().contains(lat(word));
}

// Makes a comparison by ratio blind to word order: two texts with the same words in a different
// order become equal.
QString sortedWords(QStringView text)
{
    QStringList list = words(text);
    std::sort(list.begin(), list.end());
    return list.join(u' ');
}

// The meaningful words inside the innermost brackets: a customer's remark there
// does not count against a candidate.
QSet<QString> bracketWords(const QString &text)
{
    static const QRegularExpression innermost = compileDirect(QStringLiteral("\\(([^()]*)\\)"));
    QSet<QString> result;
    if (!text.contains(u'('))
        return result;
    for (auto it = innermost.globalMatch(text); it.hasNext();) {
        for (const QString &word : meaningful(it.next().captured(1)))
            result.insert(word);
    }
    return result;
}

// Lexicographic: shared words, pack and size, context words, not promotional,
// mean similarity.
using RankKey = std::array<double, 5>;
// Has to follow the slot if the order of RankKey changes: rankPackAndSize writes through this
// index, while _fuzzy fills the array by position.
constexpr size_t packAndSizeRank = 1;

struct Candidate {
    // Position in catalog.active(), and equally in activeNames(): _fuzzy uses one index for both,
    // so the two lists must run in the same order.
    qsizetype index = -1;
    RankKey key{};
    double setScore = 0;
    // These are the line's words, not the item's, which is why _fuzzy can later look up the line's
    // words here by plain equality.
    QStringList shared;
    QStringList itemWords;
    bool contradicts = false;  // its pack or size is not the line's
};

// Where items differ only by pack or by size, the line's pack word and size
// choose: an item that agrees ranks above one that says nothing of them, and
// that above one that contradicts the line. A size counts as the line's when
// it is written with its unit, or when a number of the line gives the size of
// one of the candidates. Only the candidates that share the most words can
// win, so only theirs are read.
void rankPackAndSize(std::vector<Candidate> &candidates, const ItemsView &active, const LineQuantity &quantity)
{
    double mostShared = 0;
    for (Candidate &candidate : candidates) {
        // The neutral value. When the line gives no pack and no size, all candidates keep it and
        // the later slots of the key decide.
        candidate.key[packAndSizeRank] = 1;
        mostShared = std::max(mostShared, candidate.key[0]);
    }
    const Packs linePacks = quantity.packs();
    const bool mayStateSize = quantity.statesAnySize();
    if (!linePacks && !mayStateSize)
        return;
    struct Read {
        Candidate *candidate;
        Pack pack;
        bool sized;   // the name gives a volume
        bool stated;  // the line gives one of them
    };
    std::vector<Read> reads;
    // Any candidate can still turn this on in the loop below, so contradictions are judged in a
    // second pass. A bare number that fits the last candidate's volume also counts against a
    // different volume read before it.
    bool lineStatesSize = quantity.writesVolume();
    for (Candidate &candidate : candidates) {
        if (candidate.key[0] < mostShared)
            continue;
        const QString name = latName(active[candidate.index]);
        const QList<double> volumes = mayStateSize ? volumesIn(name) : QList<double>();
        const bool stated = !volumes.isEmpty() && quantity.statesVolume(volumes);
        lineStatesSize = lineStatesSize || stated;
        // Holds a pointer into candidates, so that vector must not grow or be reordered while
        // reads is in use.
        reads.push_back({&candidate, linePacks ? packIn(name) : Pack::none, !volumes.isEmpty(), stated});
    }
    for (const Read &read : reads) {
        const bool packKnown = read.pack != Pack::none;
        const bool packAgrees = packKnown && (linePacks & Packs(read.pack));
        const bool sizeKnown = lineStatesSize && read.sized;
        read.candidate->contradicts = (packKnown && !packAgrees) || (sizeKnown && !read.stated);
        // Gives 0 for a contradiction, 1 for a name that says nothing, 2 when pack or size agrees
        // and 3 when both do. One contradiction outweighs an agreement: the right pack with the
        // wrong size is still 0.
        read.candidate->key[packAndSizeRank] = read.candidate->contradicts ? 0 : 1 + int(packAgrees) + int(sizeKnown);
    }
}

}  // namespace

QString _description(QStringView text)
{
    QStringList kept;
    for (const QString &word : words(canon(text))) {
        if (!isQuantityOrUnitWord(word))
            kept.append(word);
    }
    return kept.join(u' ');
}

bool _sameWord(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const qsizetype shorter = std::min(_rlen(a), _rlen(b));
    if (shorter >= 4 && (a.startsWith(b) || b.startsWith(a)))
        return true;
    // One replaced letter passes only from seven letters on: two 7-letter words give 1 - 2/14,
    // about 85.7, but two 6-letter words give 83.3. One missing letter passes earlier: lengths 5
    // and 6 give 1 - 1/11, about 90.9.
    return shorter >= 5 && ratio(a, b) >= 85;
}

QStringList _common(const QStringList &a, const QStringList &b)
{
    QStringList result;
    for (const QString &word : a) {
        // Not symmetric: a repeated word of a is kept each time, and several words of a may pair
        // with the same word of b.
        if (std::any_of(b.begin(), b.end(), [&](const QString &other) { return _sameWord(word, other); }))
            result.append(word);
    }
    return result;
}

Row _row(const QString &src, const Item &item, const QtyUnit &quantity, int score, const QString &how)
{
    Row row;
    row.src = src;
    row.code = item.code();
    row.name = item.name();
    row.qty = quantity.qty;
    row.unit = quantity.unit.isEmpty() ? unitPieces : quantity.unit;
    row.score = score;
    row.how = how;
    return row;
}

QStringList _extraWords(const QStringList &words, const QStringList &context)
{
    QStringList extra;
    if (words.size() > 2)
        return extra;
    for (const QString &word : context) {
        // Compared by equality, not by _sameWord, so a heading word spelt slightly differently
        // from the line's is still added.
        if (!words.contains(word))
            extra.append(word);
    }
    std::sort(extra.begin(), extra.end());
    return extra;
}

std::optional<Row> _fuzzy(const QString &text, const QStringList &words, const LineQuantity &quantity,
                          const Catalog &catalog, const QStringList &context, Extractor extractor)
{
    const QString desc = _description(text);
    if (desc.isEmpty())
        return std::nullopt;
    const QStringList extra = _extraWords(words, context);
    const Choices &names = catalog.activeNames();
    const QString query = extra.isEmpty() ? desc : desc + u' ' + extra.join(u' ');
    QList<Match> shortlist = extractor(query, names, 15, 60);
    // The second search leaves the heading words out, so that a heading that does not fit cannot
    // push the right item off the shortlist. Items found twice are skipped through seen.
    if (!extra.isEmpty())
        shortlist += extractor(desc, names, 10, 60);

    // A line that itself names promotional goods lifts the penalty from such items.
    const bool linePromo = promo().match(norm(text)).hasMatch();
    const ItemsView active = catalog.active();
    const ChoiceQuery descQuery(desc, names);
    const QString descSorted = sortedWords(desc);
    QSet<qsizetype> seen;
    std::vector<Candidate> candidates;
    for (const Match &hit : shortlist) {
        if (seen.contains(hit.index))
            continue;
        seen.insert(hit.index);
        const Item &item = active[hit.index];
        Candidate candidate;
        candidate.index = hit.index;
        // Scored again on the description alone, since hit.score may include the heading words.
        candidate.setScore = *descQuery.score(hit.index);
        candidate.itemWords = item.words();
        candidate.shared = _common(words, candidate.itemWords);
        // Two shared words are required, or as many as the shorter side has. With no words at all
        // nothing is required, but cover is then 0 and caps the score at 60, which is rejected
        // below.
        const qsizetype needed = std::min({qsizetype(2), words.size(), candidate.itemWords.size()});
        if (candidate.shared.size() < needed)
            continue;
        const bool itemPromo = !linePromo && promo().match(item.nname()).hasMatch();
        const qsizetype contextWords = _common(extra, candidate.itemWords).size();
        const double sortScore = ratio(descSorted, sortedWords(item.cname()));
        // The 0 in the second slot is a placeholder until rankPackAndSize overwrites it.
        candidate.key = {double(candidate.shared.size()), 0, double(contextWords), itemPromo ? 0.0 : 1.0,
                         (sortScore + candidate.setScore) / 2};
        candidates.push_back(std::move(candidate));
    }
    rankPackAndSize(candidates, active, quantity);
    const Candidate *best = nullptr;
    for (const Candidate &candidate : candidates) {
        // Strictly greater, so on equal keys the candidate that came first in the shortlist stays.
        if (!best || candidate.key > best->key)
            best = &candidate;
    }
    if (!best)
        return std::nullopt;

    const QSet<QString> inBrackets = bracketWords(text);
    qsizetype unmatched = 0;
    for (const QString &word : words) {
        if (!best->shared.contains(word) && !inBrackets.contains(word))
            ++unmatched;
    }
    const double shared = double(best->shared.size());
    // The share of the line's words that the item accounts for. With 2 shared and 4 unmatched it
    // is 1/3 and the cap below is 73.3, which can still pass; with 5 unmatched the cap is 71.4,
    // cut to 71, and the line is refused.
    const double cover = shared / std::max(1.0, shared + double(unmatched));
    const double raw = cover == 1 ? best->setScore : std::min(best->setScore, 60 + 40 * cover);
    int score = int(raw);
    // Thin evidence is a one-word line, an item with less than half of its words shared (2 of 5,
    // but not 2 of 4), or a contradicted pack or size. The cap can only lower the score.
    if (words.size() == 1 || shared / std::max(1.0, double(best->itemWords.size())) < 0.5 || best->contradicts)
        score = std::min(score, thinEvidenceCap);
    if (score <= acceptAbove)
        return std::nullopt;
    const Item &item = active[best->index];
    return _row(text, item, quantity.of(item), score, how::description);
}

std::optional<QString> _closestWord(const QString &word, const Catalog &catalog)
{
    if (word.isEmpty())
        return std::nullopt;
    // Only words filed under the same first character are tried, so a mistake in the first letter
    // is not repaired.
    const auto candidates = catalog.vocab().byFirst.constFind(word[0]);
    if (candidates == catalog.vocab().byFirst.constEnd())
        return std::nullopt;
    const qsizetype length = _rlen(word);
    std::optional<QString> best;
    std::pair<int, double> bestRank{-1, 0};
    for (const QString &candidate : *candidates) {
        // The length limit also restrains the prefix rule of _sameWord: a 4-letter word is not
        // stretched to one of 8 letters.
        if (std::abs(_rlen(candidate) - length) > 3 || !_sameWord(word, candidate))
            continue;
        // A prefix relation outranks any ratio; the ratio decides only among candidates of the
        // same kind.
        const std::pair<int, double> rank{word.startsWith(candidate) || candidate.startsWith(word) ? 1 : 0,
                                          ratio(word, candidate)};
        if (!best || rank > bestRank) {
            best = candidate;
            bestRank = rank;
        }
    }
    return best;
}

std::optional<QString> _vocabFix(QStringView line, const Catalog &catalog)
{
    static const QRegularExpression alphaWord = compileDirect(QStringLiteral("^[A-ZΑ-Ω]+$"));
    QStringList out;
    bool replaced = false;
    for (const QString &word : words(canon(line))) {
        // Below four letters _sameWord accepts only equal words, so no respelling could be found.
        // The pattern also leaves words with digits or accents as they are.
        const bool unknownLongWord = _rlen(word) >= 4 && alphaWord.match(word).hasMatch()
                                     && !catalog.vocab().words.contains(word) && !stopWords().contains(word)
                                     && !isQuantityWord(word);
        const std::optional<QString> closest = unknownLongWord ? _closestWord(word, catalog) : std::nullopt;
        replaced |= closest.has_value();
        out.append(closest.value_or(word));
    }
    if (!replaced)
        return std::nullopt;
    return out.join(u' ');
}

}  // namespace engine

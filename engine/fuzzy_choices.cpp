#include "engine/fuzzy_choices_p.h"

#include "engine/position_slots_p.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace engine {

namespace {

// The token-set formula's one fraction; the same expression as the scorer's,
// so that a bound and a score compare exactly.
double percentLeft(qsizetype numerator, qsizetype denominator)
{
    return denominator < 1 ? 100.0 : 100 - double(numerator * 100) / double(denominator);
}

qsizetype joinedLength(qsizetype wordLengths, qsizetype wordCount)
{
    return wordCount > 0 ? wordLengths + wordCount - 1 : 0;
}

size_t letterGroup(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return c - U'0';
    if (c >= U'A' && c <= U'Z')
        return 10 + (c - U'A');
    if (c >= U'Α' && c <= U'Ω')
        return 36 + (c - U'Α');
    if (c == U' ')
        return 61;
    return 62 + (c & 1);
}

}  // namespace

void LetterCounts::add(std::u32string_view text)
{
    for (const char32_t c : text) {
        const size_t group = letterGroup(c);
        std::uint8_t count = m_lanes[group / 16][group % 16];
        m_lanes[group / 16][group % 16] = count == 0xFF ? count : count + 1;
    }
}

void LetterCounts::add(const LetterCounts &other)
{
    for (size_t i = 0; i < laneCount; ++i)
        m_lanes[i] += other.m_lanes[i];
}

void LetterCounts::addSpaces(int count)
{
    const size_t group = letterGroup(U' ');
    const int spaces = m_lanes[group / 16][group % 16] + count;
    m_lanes[group / 16][group % 16] = std::uint8_t(std::min(spaces, 0xFF));
}

namespace {

NumberedWords numberedWordsOf(const QStringList &texts)
{
    NumberedWords numbered;
    const auto textOf = [&](quint32 at) { return numbered.vocabulary[at]; };
    PositionSlots seen(size_t(texts.size()));
    numbered.firstWord.reserve(size_t(texts.size()) + 1);
    for (const QString &text : texts) {
        forEachWord(text, [&](QStringView word) {
            const size_t slot = seen.slotOf(word, textOf);
            if (seen.holds(slot)) {
                numbered.words.push_back(int(seen.at(slot)));
                return;
            }
            numbered.words.push_back(int(numbered.vocabulary.size()));
            numbered.vocabulary.push_back(word);
            seen.put(slot, quint32(numbered.words.back()), textOf);
        });
        numbered.firstWord.push_back(numbered.words.size());
    }
    return numbered;
}

}  // namespace

ChoiceWords::ChoiceWords(const QStringList &texts) : ChoiceWords(numberedWordsOf(texts))
{}

ChoiceWords::ChoiceWords(NumberedWords numbered)
{
    // Renumbered in text order, so that sorting a choice's numbers sorts its words.
    const std::vector<QStringView> &firstSight = numbered.vocabulary;
    const std::vector<size_t> &firstWord = numbered.firstWord;
    m_words = std::move(numbered.words);
    std::vector<int> byText(firstSight.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(),
              [&](int a, int b) { return firstSight[size_t(a)] < firstSight[size_t(b)]; });
    std::vector<int> renumbered(firstSight.size());
    for (const int was : byText) {
        renumbered[size_t(was)] = int(m_vocabulary.size());
        addWord(firstSight[size_t(was)].toString());
    }
    // Each choice's distinct numbers, sorted, in place.
    m_firstWord.reserve(firstWord.size());
    m_firstWord.push_back(0);
    for (size_t choice = 0; choice + 1 < firstWord.size(); ++choice) {
        const auto begin = m_words.begin() + std::ptrdiff_t(firstWord[choice]);
        const auto end = m_words.begin() + std::ptrdiff_t(firstWord[choice + 1]);
        for (auto at = begin; at != end; ++at)
            *at = renumbered[size_t(*at)];
        std::sort(begin, end);
        const auto distinctEnd = std::unique(begin, end);
        const auto kept = m_words.begin() + std::ptrdiff_t(m_firstWord.back());
        m_firstWord.push_back(m_firstWord.back() + size_t(std::copy(begin, distinctEnd, kept) - kept));
    }
    m_words.resize(m_firstWord.back());
    index();
    // A choice's counts are its words' counts summed, which stay within a
    // byte each for the choices that are counted.
    std::vector<LetterCounts> wordLetters(m_lengths.size());
    for (size_t id = 0; id < wordLetters.size(); ++id)
        wordLetters[id].add(codePoints(int(id)));
    auto letters = std::make_shared<std::vector<LetterCounts>>(size_t(size()));
    for (qsizetype choice = 0; choice < size(); ++choice) {
        if (joinedLength(choice) > LetterCounts::countedLength)
            continue;
        LetterCounts &counts = (*letters)[size_t(choice)];
        for (const int id : wordsOf(choice))
            counts.add(wordLetters[size_t(id)]);
        counts.addSpaces(int(std::max<qsizetype>(wordCount(choice) - 1, 0)));
    }
    m_letters = std::move(letters);
}

ChoiceWords::ChoiceWords(const ChoiceWords &all, std::span<const qsizetype> kept)
{
    std::vector<int> renumbered(size_t(all.vocabularySize()), -1);
    for (const qsizetype choice : kept) {
        for (const int id : all.wordsOf(choice))
            renumbered[size_t(id)] = 0;
    }
    // Renumbered in the same order, so that the words stay in text order.
    for (size_t id = 0; id < renumbered.size(); ++id) {
        if (renumbered[id] == 0) {
            renumbered[id] = int(m_vocabulary.size());
            addWord(all.m_vocabulary[qsizetype(id)]);
        }
    }
    m_firstWord.reserve(kept.size() + 1);
    m_firstWord.push_back(0);
    for (const qsizetype choice : kept) {
        for (const int id : all.wordsOf(choice))
            m_words.push_back(renumbered[size_t(id)]);
        m_firstWord.push_back(m_words.size());
    }
    index();
    m_letters = all.m_letters;
    m_letterRows.reserve(kept.size());
    for (const qsizetype choice : kept)
        m_letterRows.push_back(all.m_letterRows.empty() ? std::uint32_t(choice) : all.m_letterRows[size_t(choice)]);
}

void ChoiceWords::addWord(const QString &word)
{
    const int id = int(m_vocabulary.size());
    m_ids.insert(word, id);
    m_vocabulary.append(word);
    m_firstPoint.push_back(m_codePoints.size());
    appendCodePoints(m_codePoints, word);
    m_lengths.push_back(int(m_codePoints.size() - m_firstPoint.back()));
}

void ChoiceWords::index()
{
    const qsizetype choices = qsizetype(m_firstWord.size()) - 1;
    m_firstPosting.assign(m_lengths.size() + 1, 0);
    for (const int id : m_words)
        ++m_firstPosting[size_t(id) + 1];
    for (size_t id = 0; id < m_lengths.size(); ++id)
        m_firstPosting[id + 1] += m_firstPosting[id];
    m_postings.resize(m_words.size());
    std::vector<size_t> filled(m_firstPosting.begin(), m_firstPosting.end() - 1);
    for (qsizetype choice = 0; choice < choices; ++choice) {
        for (const int id : wordsOf(choice))
            m_postings[filled[size_t(id)]++] = std::uint32_t(choice);
    }
    m_sizes.reserve(size_t(choices));
    for (qsizetype choice = 0; choice < choices; ++choice) {
        qsizetype length = 0;
        for (const int id : wordsOf(choice))
            length += m_lengths[size_t(id)];
        const auto words = qsizetype(wordsOf(choice).size());
        m_sizes.push_back({std::uint32_t(::engine::joinedLength(length, words)), std::uint32_t(words)});
    }
}

Choices::Choices() : Choices(QStringList())
{}

Choices::Choices(const QStringList &texts) : m_texts(texts), m_words(std::make_shared<const ChoiceWords>(texts))
{}

Choices::Choices(const QStringList &texts, std::shared_ptr<const ChoiceWords> words)
    : m_texts(texts)
    , m_words(std::move(words))
{}

Choices::Choices(const Choices &all, const QList<qsizetype> &kept)
    : m_words(std::make_shared<const ChoiceWords>(all.words(), std::span(kept.constData(), size_t(kept.size()))))
{
    m_texts.reserve(kept.size());
    for (const qsizetype choice : kept)
        m_texts.append(all.m_texts[choice]);
}

namespace {

// The lengths that the token-set formula compares for one pair, from what the
// two texts have in common.
struct PairLengths {
    qsizetype lenA = 0;  // the query's own words, joined
    qsizetype lenB = 0;  // the choice's own words, joined
    qsizetype lenI = 0;  // the common words, joined
    qsizetype sep = 0;
    qsizetype totA = 0;
    qsizetype totB = 0;

    PairLengths(qsizetype onlyA, qsizetype onlyB, qsizetype common)
        : lenA(onlyA)
        , lenB(onlyB)
        , lenI(common)
        , sep(common > 0 ? 1 : 0)
        , totA(lenI + sep + lenA)
        , totB(lenI + sep + lenB)
    {}

    // The score of the common words against each whole text.
    double withoutLcs() const
    {
        return lenI == 0 ? 0 : std::max(percentLeft(lenA + sep, totA + lenI), percentLeft(lenB + sep, lenI + totB));
    }
    double withLcs(qsizetype common, double without) const
    {
        return std::max(percentLeft(lenA + lenB - 2 * common, totA + totB), without);
    }
};

}  // namespace

// A bar as the bounds meet it: whether percentLeft(numerator, denominator) may
// pass it, checked without a division, with a margin far above the rounding
// of one; and what that makes of the lengths of a pair with the query.
class ChoiceQuery::Reach {
public:
    Reach(ScoreBar bar, qsizetype queryLength) : m_slack((100 - bar.least) * (1 + 1e-9 * (bar.least > 100 ? -1 : 1)))
    {
        // Each bound is monotonous in the length it is searched by; a
        // choice's joined length is kept in 32 bits.
        const qsizetype most = qsizetype(std::numeric_limits<std::uint32_t>::max()) + 1;
        m_shortest = firstFrom(0, queryLength + 1,
                               [&](qsizetype joined) { return may(queryLength - joined, queryLength + joined); });
        m_longest = firstFrom(queryLength, most,
                              [&](qsizetype joined) { return !may(joined - queryLength, queryLength + joined); })
                    - 1;
        m_fewestCommon = firstFrom(1, queryLength + 2, [&](qsizetype common) {
            return may(queryLength - common + 1, queryLength + common - 1);
        });
    }

    bool may(qsizetype numerator, qsizetype denominator) const
    {
        return denominator < 1 || double(numerator * 100) <= m_slack * double(denominator) + 1e-9;
    }
    // Whether a choice of this joined length may pass, by the longest common
    // subsequence of the two whole texts.
    bool mayByLength(qsizetype joined) const { return joined >= m_shortest && joined <= m_longest; }
    // Whether the common words, of these lengths summed with a blank each,
    // may pass against the whole query.
    bool mayByCommonInQuery(qsizetype common) const { return common >= m_fewestCommon; }

private:
    // The first value in [from, to) that meets the test, else to, for a test
    // that once met stays met.
    template <typename Test>
    static qsizetype firstFrom(qsizetype from, qsizetype to, const Test &test)
    {
        while (from < to) {
            const qsizetype middle = from + (to - from) / 2;
            if (test(middle))
                to = middle;
            else
                from = middle + 1;
        }
        return from;
    }

    double m_slack;  // the share that may be lost, widened by the margin
    qsizetype m_shortest = 0;
    qsizetype m_longest = 0;
    qsizetype m_fewestCommon = 0;
};

namespace {

bool hasBit(const std::vector<std::uint64_t> &mask, int bit)
{
    return (mask[size_t(bit) / 64] >> (size_t(bit) % 64) & 1) != 0;
}

}  // namespace

// The query's words without some of them, joined, and their masks.
struct ChoiceQuery::Pattern {
    PatternMasks masks;
    int spaceSlot = -1;
};

// The common sets met so far, found by their masks in one flat table.
class ChoiceQuery::SetCache {
public:
    explicit SetCache(size_t maskWords) : m_maskWords(maskWords), m_slots(16, -1) {}

    // The set of a mask, or null with the free slot where it goes.
    CommonSet *find(const std::uint64_t *mask, size_t &slot)
    {
        std::uint64_t hash = 0;
        for (size_t w = 0; w < m_maskWords; ++w)
            hash = (hash ^ mask[w]) * 0x9E3779B97F4A7C15u;
        const size_t wrap = m_slots.size() - 1;
        for (slot = size_t(hash >> 32) & wrap;; slot = (slot + 1) & wrap) {
            const int at = m_slots[slot];
            if (at < 0)
                return nullptr;
            if (std::equal(mask, mask + m_maskWords, m_keys.begin() + std::ptrdiff_t(size_t(at) * m_maskWords)))
                return &m_sets[size_t(at)];
        }
    }

    CommonSet &add(const std::uint64_t *mask, size_t slot, CommonSet set)
    {
        m_slots[slot] = int(m_sets.size());
        m_keys.insert(m_keys.end(), mask, mask + m_maskWords);
        m_sets.push_back(std::move(set));
        // At most half full, so that a probe ends soon.
        if (m_sets.size() * 2 > m_slots.size()) {
            m_slots.assign(m_slots.size() * 2, -1);
            for (size_t at = 0; at < m_sets.size(); ++at) {
                size_t free = 0;
                find(&m_keys[at * m_maskWords], free);
                m_slots[free] = int(at);
            }
        }
        return m_sets.back();
    }

private:
    size_t m_maskWords;
    std::vector<int> m_slots;  // a set's place in m_sets, or -1 when free
    std::vector<std::uint64_t> m_keys;
    std::vector<CommonSet> m_sets;
};

// How many of the query's words each choice has, and their lengths summed, for
// every choice at once from the postings of the query's words. The table is
// the thread's own and zero between queries: what is added is cleared the same
// way when the query is done.
class ChoiceQuery::CommonWords {
public:
    explicit CommonWords(const ChoiceQuery &query) : m_query(query), m_table(table())
    {
        m_table.resize(std::max(m_table.size(), size_t(query.m_words.size())));
        forEachPosting([](std::uint64_t &entry, std::uint64_t word) { entry += word; });
    }
    ~CommonWords()
    {
        forEachPosting([](std::uint64_t &entry, std::uint64_t) { entry = 0; });
    }
    CommonWords(const CommonWords &) = delete;
    CommonWords &operator=(const CommonWords &) = delete;

    qsizetype count(qsizetype choice) const { return qsizetype(m_table[size_t(choice)] & 0xFFFFFFFF); }
    qsizetype length(qsizetype choice) const { return qsizetype(m_table[size_t(choice)] >> 32); }

private:
    // An entry holds the summed lengths above the count, each in 32 bits.
    static std::vector<std::uint64_t> &table()
    {
        thread_local std::vector<std::uint64_t> entries;
        return entries;
    }

    template <typename Apply>
    void forEachPosting(Apply apply)
    {
        for (const auto &[id, position] : m_query.m_knownIds) {
            const std::uint64_t word = std::uint64_t(m_query.m_query[size_t(position)].length) << 32 | 1;
            for (const std::uint32_t choice : m_query.m_words.choicesWith(id))
                apply(m_table[choice], word);
        }
    }

    const ChoiceQuery &m_query;
    std::vector<std::uint64_t> &m_table;
};

ChoiceQuery::ChoiceQuery(QStringView query, const Choices &choices) : m_choices(choices), m_words(choices.words())
{
    const QStringList sorted = WordSet(query).sorted();
    std::vector<size_t> firstPoints;
    for (const QString &word : sorted) {
        firstPoints.push_back(m_queryPoints.size());
        appendCodePoints(m_queryPoints, word);
    }
    firstPoints.push_back(m_queryPoints.size());
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const auto at = size_t(i);
        QueryWord word;
        word.id = m_words.idOf(sorted[i]);
        word.length = int(firstPoints[at + 1] - firstPoints[at]);
        word.codePoints = std::u32string_view(m_queryPoints).substr(firstPoints[at], size_t(word.length));
        if (word.id >= 0)
            m_knownIds.emplace_back(word.id, int(i));
        m_queryLength += word.length;
        m_query.push_back(word);
    }
    std::sort(m_knownIds.begin(), m_knownIds.end());
    m_wordCount = qsizetype(m_query.size());
    m_joinedLength = joinedLength(m_queryLength, m_wordCount);
    m_letters.add(m_queryPoints);
    m_letters.addSpaces(int(std::max<qsizetype>(qsizetype(m_query.size()) - 1, 0)));
    m_mask.resize((m_query.size() + 63) / 64);
    m_sets = std::make_unique<SetCache>(m_mask.size());
}

ChoiceQuery::~ChoiceQuery() = default;

void ChoiceQuery::maskOf(qsizetype choice) const
{
    std::fill(m_mask.begin(), m_mask.end(), 0);
    for (const int id : m_words.wordsOf(choice)) {
        const auto known = std::lower_bound(m_knownIds.begin(), m_knownIds.end(), std::pair(id, -1));
        if (known != m_knownIds.end() && known->first == id)
            m_mask[size_t(known->second) / 64] |= std::uint64_t(1) << (size_t(known->second) % 64);
    }
}

const ChoiceQuery::CommonSet &ChoiceQuery::commonSet() const
{
    size_t slot = 0;
    if (CommonSet *found = m_sets->find(m_mask.data(), slot))
        return *found;
    // The pattern of the query's other words, made once per set.
    CommonSet set;
    std::u32string text;
    for (size_t i = 0; i < m_query.size(); ++i) {
        if (hasBit(m_mask, int(i))) {
            set.length += m_query[i].length;
            ++set.words;
            continue;
        }
        if (!text.empty())
            text.push_back(U' ');
        text += m_query[i].codePoints;
    }
    set.pattern = std::make_unique<Pattern>(Pattern{PatternMasks(text), -1});
    set.pattern->spaceSlot = set.pattern->masks.slotOf(U' ');
    return m_sets->add(m_mask.data(), slot, std::move(set));
}

inline bool ChoiceQuery::mayPass(qsizetype choice, qsizetype commonWords, qsizetype commonLength,
                                 const Reach &bar) const
{
    // Both texts as the formula joins them, the common words first, are as
    // long as the texts: their common subsequence is at most the shorter of
    // them, and each letter is in it at most as often as the rarer side has
    // it. The common words with a blank each are the same on both sides.
    const qsizetype joined = m_words.joinedLength(choice);
    if (bar.mayByLength(joined)) {
        if (joined > LetterCounts::countedLength)
            return true;
        const qsizetype shared = m_letters.sharedWith(m_words.letters(choice));
        const qsizetype total = m_joinedLength + joined;
        if (shared >= std::min(m_joinedLength, joined) || bar.may(total - 2 * shared, total))
            return true;
    }
    // Else only the common words, against each whole text, may pass.
    const qsizetype common = commonLength + commonWords;
    return commonWords > 0 && (bar.mayByCommonInQuery(common) || bar.may(joined - common + 1, joined + common - 1));
}

std::optional<double> ChoiceQuery::score(qsizetype choice, ScoreBar bar) const
{
    const auto kept = [&](double score) { return bar.passes(score) ? std::optional<double>(score) : std::nullopt; };
    const qsizetype choiceWords = m_words.wordCount(choice);
    if (m_query.empty() || choiceWords == 0)
        return kept(0);
    maskOf(choice);
    const CommonSet &set = commonSet();
    const qsizetype countA = qsizetype(m_query.size()) - set.words;
    const qsizetype countB = choiceWords - set.words;
    if (set.words > 0 && (countA == 0 || countB == 0))
        return kept(100);
    const PairLengths lengths(joinedLength(m_queryLength - set.length, countA),
                              joinedLength(m_words.joinedLength(choice) - (choiceWords - 1) - set.length, countB),
                              joinedLength(set.length, set.words));
    const double withoutLcs = lengths.withoutLcs();
    if (lengths.lenI > 0 && lengths.withLcs(std::min(lengths.lenA, lengths.lenB), withoutLcs) == withoutLcs)
        return kept(withoutLcs);

    // The choice's own words as slots of the pattern; letters the query lacks
    // play no part in the subsequence.
    const Pattern &pattern = *set.pattern;
    m_slots.clear();
    bool first = true;
    for (const int id : m_words.wordsOf(choice)) {
        const auto known = std::lower_bound(m_knownIds.begin(), m_knownIds.end(), std::pair(id, -1));
        if (known != m_knownIds.end() && known->first == id)
            continue;
        if (!first && pattern.spaceSlot >= 0)
            m_slots.push_back(pattern.spaceSlot);
        first = false;
        for (const char32_t c : m_words.codePoints(id)) {
            if (const int slot = pattern.masks.slotOf(c); slot >= 0)
                m_slots.push_back(slot);
        }
    }
    return kept(lengths.withLcs(pattern.masks.lcs(m_slots), withoutLcs));
}

QList<Match> ChoiceQuery::best(qsizetype limit, double scoreCutoff) const
{
    const auto wanted = size_t(std::max<qsizetype>(limit, 0));
    if (wanted == 0)
        return {};
    struct Hit {
        double score;
        qsizetype index;
    };
    // The best so far, best first; the bar rises to the last of them once full.
    std::vector<Hit> top;
    top.reserve(wanted + 1);
    ScoreBar bar{scoreCutoff, false};
    Reach reach(bar, m_joinedLength);
    // Most choices are turned down by the bounds of the flat tables alone.
    const CommonWords common(*this);
    for (qsizetype index = 0; index < m_words.size(); ++index) {
        const qsizetype choiceWords = m_words.wordCount(index);
        const qsizetype commonWords = common.count(index);
        // The pairs that the formula scores apart are scored in full, the
        // others once their bounds let them.
        const bool apart = m_wordCount == 0 || choiceWords == 0
                           || (commonWords > 0 && (commonWords == m_wordCount || commonWords == choiceWords));
        if (!apart && !mayPass(index, commonWords, common.length(index), reach))
            continue;
        const std::optional<double> score = this->score(index, bar);
        if (!score)
            continue;
        const auto place = std::upper_bound(top.begin(), top.end(), *score,
                                            [](double value, const Hit &hit) { return value > hit.score; });
        top.insert(place, Hit{*score, index});
        if (top.size() > wanted)
            top.pop_back();
        if (top.size() == wanted) {
            bar = {top.back().score, true};
            reach = Reach(bar, m_joinedLength);
        }
    }
    QList<Match> hits;
    hits.reserve(qsizetype(top.size()));
    for (const Hit &hit : top)
        hits.append(Match{m_choices.texts()[hit.index], hit.score, hit.index});
    return hits;
}

QList<Match> extract(QStringView query, const Choices &choices, qsizetype limit, double scoreCutoff)
{
    if (limit <= 0)
        return {};
    return ChoiceQuery(query, choices).best(limit, scoreCutoff);
}

QList<Match> extract(QStringView query, const QStringList &choices, qsizetype limit, double scoreCutoff)
{
    return extract(query, Choices(choices), limit, scoreCutoff);
}

}  // namespace engine

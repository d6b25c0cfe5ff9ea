#include "tests/support/previous_extract.h"

#include "engine/fuzzy_choices_p.h"
#include "engine/fuzzy_lcs_p.h"
#include "engine/white_space.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

namespace testsupport {

using engine::appendCodePoints;
using engine::Choices;
using engine::forEachWord;
using engine::Match;
using engine::PatternMasks;
using engine::ScoreBar;
using engine::WordSet;

namespace {

class SmallLetterCounts;

// How often each letter occurs, by groups of letters: 0-9, A-Z, Α-Ω and the
// space each have their own, the rest share two. A group's count bounds what
// two texts can have in common of its letters.
// Texts longer than countedLength are not counted.
class LetterCounts {
public:
    static constexpr qsizetype countedLength = 60000;
    LetterCounts() = default;
    explicit LetterCounts(const SmallLetterCounts &small);
    void add(std::u32string_view text);
    void add(const LetterCounts &other);
    void subtract(const LetterCounts &other);
    void addSpaces(int count);
    // The most letters that two texts of these counts can have in common.
    int sharedWith(const LetterCounts &other) const
    {
        Lanes total = {};
        for (size_t i = 0; i < laneCount; ++i)
            total += m_lanes[i] < other.m_lanes[i] ? m_lanes[i] : other.m_lanes[i];
        int shared = 0;
        for (size_t lane = 0; lane < 8; ++lane)
            shared += total[lane];
        return shared;
    }

private:
    friend class SmallLetterCounts;
    using Lanes = std::uint16_t __attribute__((vector_size(16)));
    static constexpr size_t laneCount = 8;
    Lanes m_lanes[laneCount] = {};
};

// The counts of a text of at most countedLength letters in half the space: a
// catalog keeps them for every name.
class SmallLetterCounts {
public:
    static constexpr qsizetype countedLength = 255;
    explicit SmallLetterCounts(const LetterCounts &counts);

private:
    friend class LetterCounts;
    using Lanes = std::uint8_t __attribute__((vector_size(16)));
    static constexpr size_t laneCount = 4;
    Lanes m_lanes[laneCount] = {};
};

// The words of a list of choices as numbers of one vocabulary, numbered in the
// order of their texts, so that each choice's sorted word set is a sorted list
// of numbers.
class ChoiceWords {
public:
    explicit ChoiceWords(const QStringList &texts);

    // The number of a word, or -1 when no choice has it.
    int idOf(const QString &word) const { return m_ids.value(word, -1); }
    qsizetype vocabularySize() const { return qsizetype(m_lengths.size()); }
    std::span<const int> wordsOf(qsizetype choice) const
    {
        return {m_words.data() + m_firstWord[size_t(choice)], m_words.data() + m_firstWord[size_t(choice) + 1]};
    }
    // In code points.
    int length(int id) const { return m_lengths[size_t(id)]; }
    std::u32string_view codePoints(int id) const
    {
        return std::u32string_view(m_codePoints).substr(m_firstPoint[size_t(id)], size_t(m_lengths[size_t(id)]));
    }
    const LetterCounts &letters(int id) const { return m_letters[size_t(id)]; }
    // The letters of a choice's words and the blanks between them; counted
    // for choices of at most SmallLetterCounts::countedLength.
    LetterCounts choiceLetters(qsizetype choice) const { return LetterCounts(m_choiceLetters[size_t(choice)]); }
    // The choices that have a word, in order.
    std::span<const qsizetype> choicesWith(int id) const
    {
        return {m_postings.data() + m_firstPosting[size_t(id)], m_postings.data() + m_firstPosting[size_t(id) + 1]};
    }
    // In code points, blanks between the words included.
    qsizetype joinedLength(qsizetype choice) const { return m_joinedLength[size_t(choice)]; }

private:
    void addWord(const QString &word);
    // The postings and each choice's joined length.
    void index();

    QHash<QString, int> m_ids;
    std::vector<int> m_lengths;
    std::vector<size_t> m_firstPoint;
    std::u32string m_codePoints;
    std::vector<LetterCounts> m_letters;
    std::vector<SmallLetterCounts> m_choiceLetters;
    std::vector<qsizetype> m_joinedLength;
    std::vector<int> m_words;           // choice by choice
    std::vector<qsizetype> m_postings;  // word by word
    std::vector<size_t> m_firstPosting;
    std::vector<size_t> m_firstWord;
};

// One query against one list of choices: tokenSetRatio(query, choice) for any
// choice, computed only as far as needed to tell whether it passes a bar. The
// scores from word lengths and then from shared letters bound it from above
// before the common subsequence is computed.
class ChoiceQuery {
public:
    ChoiceQuery(QStringView query, const ChoiceWords &words, qsizetype choiceCount);

    // The score, or none when it does not pass the bar.
    std::optional<double> score(qsizetype choice, ScoreBar bar = {-1, false}) const;

private:
    struct QueryWord {
        int id = -1;
        int length = 0;
        std::u32string_view codePoints;
    };
    // The query's words that a choice lacks, joined, and their masks.
    struct Pattern {
        PatternMasks masks;
        int spaceSlot = -1;
        LetterCounts letters{};
    };
    const Pattern &patternWithout(const std::vector<int> &commonPositions) const;

    const ChoiceWords &m_words;
    std::u32string m_queryPoints;
    std::vector<QueryWord> m_query;
    qsizetype m_queryLength = 0;      // the query's word lengths summed
    std::vector<int> m_position;      // vocabulary number → position in the query, or -1
    std::vector<bool> m_sharesWords;  // by choice: has a word of the query
    mutable std::map<std::vector<int>, Pattern> m_patterns;
    mutable const Pattern *m_wholeQuery = nullptr;
    mutable std::vector<int> m_common;
    mutable std::vector<int> m_slots;
};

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

void LetterCounts::add(std::u32string_view text)
{
    for (const char32_t c : text) {
        const size_t group = letterGroup(c);
        ++m_lanes[group / 8][group % 8];
    }
}

void LetterCounts::add(const LetterCounts &other)
{
    for (size_t i = 0; i < laneCount; ++i)
        m_lanes[i] += other.m_lanes[i];
}

void LetterCounts::subtract(const LetterCounts &other)
{
    for (size_t i = 0; i < laneCount; ++i)
        m_lanes[i] -= other.m_lanes[i];
}

void LetterCounts::addSpaces(int count)
{
    const size_t group = letterGroup(U' ');
    m_lanes[group / 8][group % 8] += std::uint16_t(count);
}

LetterCounts::LetterCounts(const SmallLetterCounts &small)
{
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    static_assert(sizeof m_lanes == SmallLetterCounts::laneCount * sizeof(Wide));
    for (size_t i = 0; i < SmallLetterCounts::laneCount; ++i) {
        const Wide wide = __builtin_convertvector(small.m_lanes[i], Wide);
        std::memcpy(&m_lanes[2 * i], &wide, sizeof wide);
    }
}

SmallLetterCounts::SmallLetterCounts(const LetterCounts &counts)
{
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    for (size_t i = 0; i < laneCount; ++i) {
        Wide wide;
        std::memcpy(&wide, &counts.m_lanes[2 * i], sizeof wide);
        m_lanes[i] = __builtin_convertvector(wide, Lanes);
    }
}

ChoiceWords::ChoiceWords(const QStringList &texts)
{
    // Each text's distinct words in text order, as views into it, numbered in
    // order of first sight and then renumbered in text order.
    QHash<QStringView, int> seen;
    std::vector<QStringView> firstSight;
    std::vector<QStringView> textWords;
    m_firstWord.reserve(size_t(texts.size()) + 1);
    m_firstWord.push_back(0);
    for (const QString &text : texts) {
        textWords.clear();
        forEachWord(text, [&](QStringView word) { textWords.push_back(word); });
        std::sort(textWords.begin(), textWords.end());
        textWords.erase(std::unique(textWords.begin(), textWords.end()), textWords.end());
        for (const QStringView word : textWords) {
            auto found = seen.constFind(word);
            if (found == seen.constEnd()) {
                found = seen.insert(word, int(firstSight.size()));
                firstSight.push_back(word);
            }
            m_words.push_back(*found);
        }
        m_firstWord.push_back(m_words.size());
    }
    std::vector<int> byText(firstSight.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(),
              [&](int a, int b) { return firstSight[size_t(a)] < firstSight[size_t(b)]; });
    std::vector<int> renumbered(firstSight.size());
    for (const int was : byText) {
        renumbered[size_t(was)] = int(m_lengths.size());
        addWord(firstSight[size_t(was)].toString());
    }
    for (int &id : m_words)
        id = renumbered[size_t(id)];
    index();
    m_choiceLetters.reserve(size_t(texts.size()));
    for (qsizetype choice = 0; choice < texts.size(); ++choice) {
        LetterCounts counts;
        if (joinedLength(choice) <= SmallLetterCounts::countedLength) {
            for (const int id : wordsOf(choice))
                counts.add(m_letters[size_t(id)]);
            counts.addSpaces(int(std::max<qsizetype>(qsizetype(wordsOf(choice).size()) - 1, 0)));
        }
        m_choiceLetters.emplace_back(counts);
    }
}

void ChoiceWords::addWord(const QString &word)
{
    const int id = int(m_lengths.size());
    m_ids.insert(word, id);
    m_firstPoint.push_back(m_codePoints.size());
    appendCodePoints(m_codePoints, word);
    m_lengths.push_back(int(m_codePoints.size() - m_firstPoint.back()));
    m_letters.emplace_back().add(codePoints(id));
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
            m_postings[filled[size_t(id)]++] = choice;
    }
    m_joinedLength.reserve(size_t(choices));
    for (qsizetype choice = 0; choice < choices; ++choice) {
        qsizetype length = 0;
        for (const int id : wordsOf(choice))
            length += m_lengths[size_t(id)];
        m_joinedLength.push_back(::testsupport::joinedLength(length, qsizetype(wordsOf(choice).size())));
    }
}

ChoiceQuery::ChoiceQuery(QStringView query, const ChoiceWords &words, qsizetype choiceCount)
    : m_words(words)
    , m_position(size_t(m_words.vocabularySize()), -1)
    , m_sharesWords(size_t(choiceCount), false)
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
        if (word.id >= 0) {
            m_position[size_t(word.id)] = int(i);
            for (const qsizetype choice : m_words.choicesWith(word.id))
                m_sharesWords[size_t(choice)] = true;
        }
        m_queryLength += word.length;
        m_query.push_back(word);
    }
}

const ChoiceQuery::Pattern &ChoiceQuery::patternWithout(const std::vector<int> &commonPositions) const
{
    if (commonPositions.empty() && m_wholeQuery)
        return *m_wholeQuery;
    const auto found = m_patterns.find(commonPositions);
    if (found != m_patterns.end())
        return found->second;
    std::u32string text;
    auto common = commonPositions.begin();
    for (size_t i = 0; i < m_query.size(); ++i) {
        if (common != commonPositions.end() && *common == int(i)) {
            ++common;
            continue;
        }
        if (!text.empty())
            text.push_back(U' ');
        text += m_query[i].codePoints;
    }
    Pattern pattern{PatternMasks(text), -1, {}};
    pattern.spaceSlot = pattern.masks.slotOf(U' ');
    pattern.letters.add(text);
    const Pattern &made = m_patterns.emplace(commonPositions, std::move(pattern)).first->second;
    if (commonPositions.empty())
        m_wholeQuery = &made;
    return made;
}

std::optional<double> ChoiceQuery::score(qsizetype choice, ScoreBar bar) const
{
    const auto kept = [&](double score) { return bar.passes(score) ? std::optional<double>(score) : std::nullopt; };
    const std::span<const int> ids = m_words.wordsOf(choice);
    if (m_query.empty() || ids.empty())
        return kept(0);
    m_common.clear();
    qsizetype commonLength = 0;
    // Without a shared word the choice is all its own; else word by word.
    qsizetype onlyChoiceLength = m_words.joinedLength(choice) - qsizetype(ids.size() - 1);
    if (m_sharesWords[size_t(choice)]) {
        for (const int id : ids) {
            const int position = m_position[size_t(id)];
            if (position >= 0) {
                m_common.push_back(position);
                commonLength += m_words.length(id);
            }
        }
        onlyChoiceLength -= commonLength;
    }
    const auto commonWords = qsizetype(m_common.size());
    const qsizetype countA = qsizetype(m_query.size()) - commonWords;
    const qsizetype countB = qsizetype(ids.size()) - commonWords;
    if (commonWords > 0 && (countA == 0 || countB == 0))
        return kept(100);
    const qsizetype lenA = joinedLength(m_queryLength - commonLength, countA);
    const qsizetype lenB = joinedLength(onlyChoiceLength, countB);
    const qsizetype lenI = joinedLength(commonLength, commonWords);
    const qsizetype sep = lenI > 0 ? 1 : 0;
    const qsizetype totA = lenI + sep + lenA;
    const qsizetype totB = lenI + sep + lenB;
    const double withoutLcs =
        lenI == 0 ? 0 : std::max(percentLeft(lenA + sep, totA + lenI), percentLeft(lenB + sep, lenI + totB));
    const auto withLcs = [&](qsizetype common) {
        return std::max(percentLeft(lenA + lenB - 2 * common, totA + totB), withoutLcs);
    };
    // Whether a common subsequence of at most this length may pass: checked
    // without a division, with a margin far above the rounding of one.
    const auto mayPass = [&](qsizetype common) {
        if (lenI > 0 && bar.passes(withoutLcs))
            return true;
        const double lost = double((lenA + lenB - 2 * common) * 100);
        const double allowed = (100 - bar.least) * double(totA + totB);
        return lost <= allowed + 1e-9 * (std::fabs(allowed) + 1);
    };
    // The common subsequence is at most the shorter text.
    const qsizetype longest = std::min(lenA, lenB);
    if (lenI > 0 && withLcs(longest) == withoutLcs)
        return kept(withoutLcs);
    if (!mayPass(longest))
        return std::nullopt;

    // Each letter is shared at most as often as the rarer side has it.
    const Pattern &pattern = patternWithout(m_common);
    if (lenA <= LetterCounts::countedLength && m_words.joinedLength(choice) <= SmallLetterCounts::countedLength) {
        LetterCounts letters = m_words.choiceLetters(choice);
        if (commonWords > 0) {
            for (const int id : ids) {
                if (m_position[size_t(id)] >= 0)
                    letters.subtract(m_words.letters(id));
            }
            letters.addSpaces(-int(commonWords));
        }
        if (!mayPass(letters.sharedWith(pattern.letters)))
            return std::nullopt;
    }

    // The choice's own words as slots of the pattern; letters the query lacks
    // play no part in the subsequence.
    m_slots.clear();
    bool first = true;
    for (const int id : ids) {
        if (m_position[size_t(id)] >= 0)
            continue;
        if (!first && pattern.spaceSlot >= 0)
            m_slots.push_back(pattern.spaceSlot);
        first = false;
        for (const char32_t c : m_words.codePoints(id)) {
            if (const int slot = pattern.masks.slotOf(c); slot >= 0)
                m_slots.push_back(slot);
        }
    }
    return kept(withLcs(pattern.masks.lcs(m_slots)));
}

QList<Match> extractOver(const ChoiceWords &words, const QStringList &texts, QStringView query, qsizetype limit,
                         double scoreCutoff)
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
    const ChoiceQuery prepared(query, words, texts.size());
    for (qsizetype index = 0; index < texts.size(); ++index) {
        const ScoreBar bar = top.size() < wanted ? ScoreBar{scoreCutoff, false} : ScoreBar{top.back().score, true};
        const std::optional<double> score = prepared.score(index, bar);
        if (!score)
            continue;
        const auto place = std::upper_bound(top.begin(), top.end(), *score,
                                            [](double value, const Hit &hit) { return value > hit.score; });
        top.insert(place, Hit{*score, index});
        if (top.size() > wanted)
            top.pop_back();
    }
    QList<Match> hits;
    hits.reserve(qsizetype(top.size()));
    for (const Hit &hit : top)
        hits.append(Match{texts[hit.index], hit.score, hit.index});
    return hits;
}

// Each list of choices prepared once as that code prepared it. A list is
// known by its shared words, which the kept copy holds alive.
const ChoiceWords &previousWordsOf(const Choices &choices)
{
    struct Entry {
        Choices choices;
        std::unique_ptr<const ChoiceWords> words;
    };
    static QMutex guard;
    static std::map<const engine::ChoiceWords *, Entry> known;
    const QMutexLocker lock(&guard);
    auto found = known.find(&choices.words());
    if (found == known.end())
        found =
            known.emplace(&choices.words(), Entry{choices, std::make_unique<const ChoiceWords>(choices.texts())}).first;
    return *found->second.words;
}

}  // namespace

QList<Match> previousExtract(QStringView query, const Choices &choices, qsizetype limit, double scoreCutoff)
{
    return extractOver(previousWordsOf(choices), choices.texts(), query, limit, scoreCutoff);
}

}  // namespace testsupport

#pragma once

#include "engine/fuzzy_lcs_p.h"
#include "engine/fuzzy_score.h"

#include <QHash>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

// How often each letter occurs, by groups of letters: 0-9, A-Z, Α-Ω and the
// space each have their own, the rest share two. A group's count bounds what
// two texts can have in common of its letters. A count stops at 255, so the
// counts are exact for a text of at most countedLength code points.
class LetterCounts {
public:
    static constexpr qsizetype countedLength = 255;

    void add(std::u32string_view text);
    // Adds counts that, with these, stay within a byte each.
    void add(const LetterCounts &other);
    void addSpaces(int count);
    // The most letters that two texts of these counts can have in common, when
    // the counts of one of them are exact.
    int sharedWith(const LetterCounts &other) const
    {
        // The lesser counts by pairs of bytes summed in 16-bit lanes, at most
        // 8 × 255 each; then the four lanes of each half summed by one
        // multiplication.
        const auto pairSums = [&](size_t i) {
            const auto least = (Pairs)(m_lanes[i] < other.m_lanes[i] ? m_lanes[i] : other.m_lanes[i]);
            return (least & 0xFF) + (least >> 8);
        };
        const auto halves = (Halves)(pairSums(0) + pairSums(1) + pairSums(2) + pairSums(3));
        constexpr std::uint64_t everyLane = 0x0001000100010001;
        return int((halves[0] * everyLane >> 48) + (halves[1] * everyLane >> 48));
    }

private:
    using Lanes = std::uint8_t __attribute__((vector_size(16)));
    using Pairs = std::uint16_t __attribute__((vector_size(16)));
    using Halves = std::uint64_t __attribute__((vector_size(16)));
    static constexpr size_t laneCount = 4;
    Lanes m_lanes[laneCount] = {};
};

// The words of many texts as numbers in the order each word was first seen,
// repeats included: what the words of a list of choices are made from.
struct NumberedWords {
    std::vector<QStringView> vocabulary;  // by number; each views a text that outlives these
    std::vector<int> words;               // text by text
    std::vector<size_t> firstWord{0};     // where each text's words start, and where the last ends
};

// The words of a list of choices as numbers of one vocabulary, numbered in the
// order of their texts, so that each choice's sorted word set is a sorted list
// of numbers; and a flat table of what every choice's score is bounded by: its
// length, its number of words and its letters.
class ChoiceWords {
public:
    explicit ChoiceWords(const QStringList &texts);
    // The same from the texts' words numbered already, without splitting them again.
    explicit ChoiceWords(NumberedWords numbered);
    // The words of some of those choices, in this order: the same as made
    // from their texts, without splitting them again.
    ChoiceWords(const ChoiceWords &all, std::span<const qsizetype> kept);

    qsizetype size() const { return qsizetype(m_sizes.size()); }
    // The number of a word, or -1 when no choice has it.
    int idOf(const QString &word) const { return m_ids.value(word, -1); }
    qsizetype vocabularySize() const { return qsizetype(m_lengths.size()); }
    // Every word by its number, so in text order.
    const QStringList &vocabulary() const { return m_vocabulary; }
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
    // The choices that have a word, in order.
    std::span<const std::uint32_t> choicesWith(int id) const
    {
        return {m_postings.data() + m_firstPosting[size_t(id)], m_postings.data() + m_firstPosting[size_t(id) + 1]};
    }
    // In code points, blanks between the words included.
    qsizetype joinedLength(qsizetype choice) const { return m_sizes[size_t(choice)].joinedLength; }
    qsizetype wordCount(qsizetype choice) const { return m_sizes[size_t(choice)].words; }
    // The letters of a choice's words and the blanks between them; exact for
    // a choice whose joined length is at most LetterCounts::countedLength.
    const LetterCounts &letters(qsizetype choice) const
    {
        return (*m_letters)[m_letterRows.empty() ? size_t(choice) : m_letterRows[size_t(choice)]];
    }

private:
    struct Size {
        std::uint32_t joinedLength;
        std::uint32_t words;
    };

    void addWord(const QString &word);
    // The postings and each choice's size.
    void index();

    QHash<QString, int> m_ids;
    QStringList m_vocabulary;
    std::vector<int> m_lengths;
    std::vector<size_t> m_firstPoint;
    std::u32string m_codePoints;
    std::vector<Size> m_sizes;
    // Shared with the choices these were kept from, which hold the same
    // counts: a choice's row there, or its own index when these are all.
    std::shared_ptr<const std::vector<LetterCounts>> m_letters;
    std::vector<std::uint32_t> m_letterRows;
    std::vector<int> m_words;               // choice by choice
    std::vector<std::uint32_t> m_postings;  // word by word
    std::vector<size_t> m_firstPosting;
    std::vector<size_t> m_firstWord;
};

// The extraction the matcher runs; the benchmarks and tests put the kept
// reference in its place to show that both give the same rows.
using Extractor = QList<Match> (*)(QStringView query, const Choices &choices, qsizetype limit, double scoreCutoff);

// What a score must beat to be kept: at least the cut-off while places are
// free, more than the last kept score once they are full.
struct ScoreBar {
    double least = 0;
    bool strict = false;
    bool passes(double score) const { return strict ? score > least : score >= least; }
};

// One query against one list of choices: tokenSetRatio(query, choice) for any
// choice, computed only as far as needed to tell whether it passes a bar. The
// scores from word lengths and then from shared letters bound it from above
// before the common subsequence is computed.
class ChoiceQuery {
public:
    ChoiceQuery(QStringView query, const Choices &choices);
    ChoiceQuery(const ChoiceQuery &) = delete;
    ChoiceQuery &operator=(const ChoiceQuery &) = delete;
    ~ChoiceQuery();

    // The score, or none when it does not pass the bar.
    std::optional<double> score(qsizetype choice, ScoreBar bar = {-1, false}) const;
    // The limit best choices by score at or above the cut-off, best first, a
    // tie to the lower index.
    QList<Match> best(qsizetype limit, double scoreCutoff) const;

private:
    struct QueryWord {
        int id = -1;
        int length = 0;
        std::u32string_view codePoints;
    };
    // The query's words that a choice also has (bits of their positions in
    // the query), with what follows from them alone: their lengths, and the
    // pattern of the query's other words.
    struct Pattern;
    struct CommonSet {
        qsizetype length = 0;  // the common words' lengths summed
        qsizetype words = 0;
        std::unique_ptr<Pattern> pattern;
    };
    class SetCache;
    class CommonWords;

    // The bits of the query's words that a choice has, in m_mask.
    void maskOf(qsizetype choice) const;
    // The set of m_mask.
    const CommonSet &commonSet() const;
    class Reach;
    // Whether a choice that has that many of the query's words (some, but
    // not all of either's), of these lengths summed, may pass the bar, by the
    // lengths and the letters alone.
    [[gnu::always_inline]] bool mayPass(qsizetype choice, qsizetype commonWords, qsizetype commonLength,
                                        const Reach &bar) const;

    const Choices &m_choices;
    const ChoiceWords &m_words;
    std::u32string m_queryPoints;
    std::vector<QueryWord> m_query;
    qsizetype m_wordCount = 0;
    qsizetype m_queryLength = 0;  // the query's word lengths summed
    qsizetype m_joinedLength = 0;
    LetterCounts m_letters;
    // The query's words that some choice has, as (vocabulary number,
    // position in the query), sorted by number.
    std::vector<std::pair<int, int>> m_knownIds;
    std::unique_ptr<SetCache> m_sets;
    mutable std::vector<std::uint64_t> m_mask;
    mutable std::vector<int> m_slots;
};

}  // namespace engine

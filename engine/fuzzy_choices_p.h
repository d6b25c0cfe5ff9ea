#pragma once

#include "engine/fuzzy_lcs_p.h"
#include "engine/fuzzy_score.h"

#include <QHash>
#include <map>
#include <memory>
#include <span>

namespace engine {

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
    // The words of some of those choices, in this order: the same as made
    // from their texts, without splitting them again.
    ChoiceWords(const ChoiceWords &all, std::span<const qsizetype> kept);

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
    const LetterCounts &letters(int id) const { return m_letters[size_t(id)]; }
    // The letters of a choice's words and the blanks between them; counted
    // for choices of at most SmallLetterCounts::countedLength.
    LetterCounts choiceLetters(qsizetype choice) const
    {
        return LetterCounts((*m_choiceLetters)[m_letterRows.empty() ? size_t(choice) : m_letterRows[size_t(choice)]]);
    }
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
    QStringList m_vocabulary;
    std::vector<int> m_lengths;
    std::vector<size_t> m_firstPoint;
    std::u32string m_codePoints;
    std::vector<LetterCounts> m_letters;
    // Shared with the choices these were kept from, which hold the same
    // counts: a choice's row there, or its own index when these are all.
    std::shared_ptr<const std::vector<SmallLetterCounts>> m_choiceLetters;
    std::vector<std::uint32_t> m_letterRows;
    std::vector<qsizetype> m_joinedLength;
    std::vector<int> m_words;           // choice by choice
    std::vector<qsizetype> m_postings;  // word by word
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

}  // namespace engine

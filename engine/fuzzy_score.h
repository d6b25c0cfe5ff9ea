#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

struct Match {
    QString choice;
    double score = 0;
    qsizetype index = 0;
};

// Insertions plus deletions over code points.
qsizetype indelDistance(QStringView a, QStringView b);
// 0..100; 100 for two empty texts.
double ratio(QStringView a, QStringView b);
// 0..100 over the sets of words; the texts are taken as they are.
double tokenSetRatio(QStringView a, QStringView b);

// The distinct words of a text sorted by UTF-16 units, split once so that a
// list searched many times (catalog names, customer names) is not split per query.
class WordSet {
public:
    WordSet() = default;
    explicit WordSet(QStringView text);
    const QStringList &sorted() const { return m_sorted; }
    bool isEmpty() const { return m_sorted.isEmpty(); }

private:
    QStringList m_sorted;
};

double tokenSetRatio(const WordSet &a, const WordSet &b);

// A list of choices prepared once for repeated extraction.
class Choices {
public:
    Choices() = default;
    explicit Choices(const QStringList &texts);
    const QStringList &texts() const { return m_texts; }
    const std::vector<WordSet> &sets() const { return m_sets; }
    qsizetype size() const { return m_texts.size(); }

private:
    QStringList m_texts;
    std::vector<WordSet> m_sets;
};

QList<Match> extract(QStringView query, const Choices &choices, qsizetype limit, double scoreCutoff = 0);
QList<Match> extract(QStringView query, const QStringList &choices, qsizetype limit, double scoreCutoff = 0);
std::optional<Match> extractOne(QStringView query, const QStringList &choices);

// Length of the longest common subsequence of two code-point sequences.
qsizetype _lcs(std::u32string_view a, std::u32string_view b);

}  // namespace engine

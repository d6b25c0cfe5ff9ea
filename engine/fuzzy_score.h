#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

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

class ChoiceWords;

// A list of choices prepared once for repeated extraction: their words become
// numbers of one vocabulary, so that a query compares numbers, not texts.
class Choices {
public:
    Choices();
    explicit Choices(const QStringList &texts);
    // With the texts' words prepared already.
    Choices(const QStringList &texts, std::shared_ptr<const ChoiceWords> words);
    // Some of the choices, in this order, prepared from the ones made already.
    Choices(const Choices &all, const QList<qsizetype> &kept);
    const QStringList &texts() const { return m_texts; }
    qsizetype size() const { return m_texts.size(); }
    const ChoiceWords &words() const { return *m_words; }

private:
    QStringList m_texts;
    std::shared_ptr<const ChoiceWords> m_words;
};

// The limit best choices by tokenSetRatio at or above the cut-off, best first,
// a tie to the lower index.
QList<Match> extract(QStringView query, const Choices &choices, qsizetype limit, double scoreCutoff = 0);
QList<Match> extract(QStringView query, const QStringList &choices, qsizetype limit, double scoreCutoff = 0);
std::optional<Match> extractOne(QStringView query, const QStringList &choices);

}  // namespace engine

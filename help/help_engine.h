#pragma once

// The offline help: a fixed table of topics answered by a keyword scorer,
// without network and without AI.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace help {

struct HelpText {
    QString title;
    QString body;
};

struct HelpEntry {
    QString id;
    HelpText greek;
    HelpText english;
    // Lower case without accents; one with a space is a phrase.
    QStringList keywords;
    // What the help page does for the topic ("settings:email", "stats"); none for nothing.
    std::optional<QString> action;
    int weight = 1;

    const HelpText &text(bool english) const { return english ? this->english : greek; }
};

// Entries are handed out by pointer into the engine, which outlives its answers.
struct HelpResult {
    const HelpEntry *best = nullptr;
    int score = 0;  // the best topic's
    QList<const HelpEntry *> related;
};

// The matching key of a text: the engine's norm (accents and the final sigma
// folded, every run of anything but 0-9, A-Z and Α-Ω one space, trimmed) in
// lower case, as the topics' keywords are written.
QString helpNorm(const QString &text);

class HelpEngine {
public:
    HelpEngine(QList<HelpEntry> entries, QStringList starterIds);

    // The best topic and up to three related ones scoring at least a third of
    // it; no topic and the starter topics when nothing scores 2 or more.
    HelpResult ask(const QString &question) const;
    // The topics of the starter ids, in their order; an unknown id adds nothing.
    QList<const HelpEntry *> starterEntries() const;
    const QList<HelpEntry> &entries() const { return m_entries; }

private:
    struct Keys {
        // Each normalised keyword as its words; a phrase has more than one.
        QList<QStringList> keywords;
        QSet<QString> stems;
    };
    int scoreOf(qsizetype index, const QStringList &words) const;

    QList<HelpEntry> m_entries;
    QStringList m_starterIds;
    QList<Keys> m_keys;
};

// The program's one engine over the shipped topics, built at first use.
const HelpEngine &brevantoHelp();

}  // namespace help

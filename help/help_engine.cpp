/*
 * Scores each help topic against a question by its keywords and title words. The constructor
 * normalises both once into m_keys, which runs parallel to m_entries, so an index means the same
 * topic in each. ask puts the question through the same helpNorm and wordsOf, has scoreOf rate
 * each topic and sorts those that score enough. Answers point into m_entries, which nothing here
 * changes after construction.
 */
#include "help/help_engine.h"

#include "engine/text_keys.h"

#include <algorithm>
#include <numeric>

namespace help {

namespace {

// Only those of four or more letters can matter, as shorter words are no stems.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char16_t *word :
             {u"και", u"στο",  u"στη",  u"στην", u"στον", u"στα",   u"στις", u"στους", u"απο",  u"για",   u"μια",
              u"ενα", u"ενας", u"μου",  u"σου",  u"την",  u"τον",   u"του",  u"της",   u"των",  u"τις",   u"τους",
              u"που", u"πως",  u"οταν", u"δεν",  u"μην",  u"ειναι", u"εχει", u"θελω",  u"κανω", u"μπορω", u"with",
              u"the", u"and",  u"for",  u"your", u"from", u"how",   u"what", u"when",  u"does", u"can",   u"into"})
            set.insert(QString::fromUtf16(word));
        return set;
    }();
    return words;
}

// An empty text gives an empty list, not one empty word; ask and the constructor test for that.
QStringList wordsOf(const QString &normalised)
{
    return normalised.split(u' ', Qt::SkipEmptyParts);
}

// A keyword's last word of more than 3 letters may be cut ("παραγγελ"), so it
// matches the start of a word; a shorter one ("ai", "pdf") only the word itself.
bool wordMatches(const QString &questionWord, const QString &keywordWord)
{
    return keywordWord.size() > 3 ? questionWord.startsWith(keywordWord) : questionWord == keywordWord;
}

// The phrase as consecutive whole words of the question, its last word as above.
bool phraseMatches(const QStringList &question, const QStringList &phrase)
{
    // A phrase longer than the question fails the first test. "send mail" is found in "how to send
    // mails", as only its last word may be cut, but not in "sending mail".
    for (qsizetype start = 0; start + phrase.size() <= question.size(); ++start) {
        bool all = true;
        for (qsizetype i = 0; i < phrase.size() && all; ++i) {
            const QString &word = question.at(start + i);
            all = i + 1 == phrase.size() ? wordMatches(word, phrase.at(i)) : word == phrase.at(i);
        }
        if (all)
            return true;
    }
    return false;
}

}  // namespace

QString helpNorm(const QString &text)
{
    return engine::norm(text).toLower();
}

HelpEngine::HelpEngine(QList<HelpEntry> entries, QStringList starterIds)
    : m_entries(std::move(entries))
    , m_starterIds(std::move(starterIds))
{
    m_keys.reserve(m_entries.size());
    for (const HelpEntry &entry : std::as_const(m_entries)) {
        Keys keys;
        for (const QString &keyword : entry.keywords) {
            // A keyword that normalises to nothing is left out, as scoreOf takes first() of a
            // keyword that is no phrase.
            const QStringList words = wordsOf(helpNorm(keyword));
            if (!words.isEmpty())
                keys.keywords.append(words);
        }
        // Both titles go in, so a question in either language can match. "catalogue" becomes the
        // stem "catal".
        for (const QString &word : wordsOf(helpNorm(entry.greek.title) + u' ' + helpNorm(entry.english.title))) {
            if (word.size() >= 4 && !stopWords().contains(word))
                keys.stems.insert(word.left(5));
        }
        // Appended even when empty, to keep the indexes in step with m_entries.
        m_keys.append(std::move(keys));
    }
}

// A phrase adds 4, a single keyword 2 and a title stem 1, however often the question repeats it.
// One of each makes 7, which a weight of 2 raises to 14.
int HelpEngine::scoreOf(qsizetype index, const QStringList &words) const
{
    const Keys &keys = m_keys.at(index);
    int sum = 0;
    for (const QStringList &keyword : keys.keywords) {
        if (keyword.size() > 1) {
            if (phraseMatches(words, keyword))
                sum += 4;
        } else if (std::any_of(words.cbegin(), words.cend(),
                               [&](const QString &word) { return wordMatches(word, keyword.first()); })) {
            sum += 2;
        }
    }
    for (const QString &stem : keys.stems) {
        // Either may be the longer: for the stem "catal" both "catalogs" and "cata" count, but
        // "cat" is too short.
        const bool found = std::any_of(words.cbegin(), words.cend(), [&stem](const QString &word) {
            return word.size() >= 4 && (word.startsWith(stem) || stem.startsWith(word));
        });
        sum += found ? 1 : 0;
    }
    return sum * m_entries.at(index).weight;
}

HelpResult HelpEngine::ask(const QString &question) const
{
    const QStringList words = wordsOf(helpNorm(question));
    HelpResult result;
    if (words.isEmpty()) {
        result.related = starterEntries();
        return result;
    }
    QList<std::pair<int, qsizetype>> kept;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // At weight 1 a lone title stem scores 1 and is dropped, while a single keyword is enough.
        if (const int score = scoreOf(i, words); score >= 2)
            kept.append({score, i});
    }
    if (kept.isEmpty()) {
        result.related = starterEntries();
        return result;
    }
    // Equal scores keep table order.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    result.best = &m_entries.at(kept.first().second);
    result.score = kept.first().first;
    for (qsizetype i = 1; i < std::min<qsizetype>(kept.size(), 4); ++i) {
        // Multiplying avoids the rounding of a division: with a best score of 7, a topic with 3
        // stays (9) and one with 2 goes (6).
        if (kept.at(i).first * 3 >= result.score)
            result.related.append(&m_entries.at(kept.at(i).second));
    }
    return result;
}

QList<const HelpEntry *> HelpEngine::starterEntries() const
{
    QList<const HelpEntry *> starters;
    for (const QString &id : m_starterIds) {
        const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                        [&id](const HelpEntry &entry) { return entry.id == id; });
        if (found != m_entries.cend())
            starters.append(&*found);
    }
    return starters;
}

}  // namespace help

/*
 * Runs extract and a reference extraction over the same input and demands equal results, down to
 * the exact score and the order of the matches. Some tests compare the match lists directly, on
 * generated names or on texts picked to reach special cases. Others hand each extraction to
 * analyzeWith, which takes it as an argument, and compare the finished rows as JSON. The random
 * choices made here come from generators with fixed seeds, so they repeat from run to run.
 */
#include "engine/analysis_p.h"
#include "engine/canon_p.h"
#include "engine/row_json.h"

#include "tests/support/order_generator.h"
#include "tests/support/previous_extract.h"
#include "tests/support/reference_extract.h"

#include <gtest/gtest.h>
#include <random>

using namespace engine;

namespace {

// Turns generated items into a catalog in the order given. The counter puts false in the last
// field of items 0, 7, 14 and so on, and true in the others, so a list of two or more items holds
// both values.
std::shared_ptr<const Catalog> catalogOfGenerated(const QList<testsupport::GeneratedItem> &generated)
{
    QList<Item> items;
    int n = 0;
    for (const auto &item : generated)
        items.append(Item({item.code, item.name, {}, {}, item.barcode, {}, n++ % 7 != 0}));
    return Catalog::fromItems(items);
}

// Order lines with misspellings: dropped and doubled letters, swapped scripts.
QStringList misspelt(QStringList lines, unsigned seed)
{
    // The lines are taken by value, so the caller's list stays as it was and one generated list
    // can serve both a clean and a misspelt run.
    std::mt19937 random(seed);
    for (QString &line : lines) {
        // The size is tested first, so a line under four units uses up no random number. Of the
        // longer lines about half stay as they are.
        if (line.size() < 4 || random() % 2)
            continue;
        // The remainder is at most size - 1, so the position is a valid index both for removing
        // and for doubling. It counts UTF-16 units, not code points.
        const auto at = qsizetype(random() % quint32(line.size()));
        if (random() % 2)
            line.remove(at, 1);
        else
            line.insert(at, line[at]);
    }
    return lines;
}

// Compares two match lists place by place, so equal matches in another order fail too. Scores must
// be equal as doubles, without a tolerance.
void expectSameMatches(const QList<Match> &fast, const QList<Match> &reference, const QString &query)
{
    // A failed ASSERT leaves this helper only, which keeps the loop from indexing past the shorter
    // list; the calling test goes on with its next query.
    ASSERT_EQ(fast.size(), reference.size()) << query.toStdString();
    for (qsizetype i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(fast[i].index, reference[i].index) << query.toStdString();
        EXPECT_EQ(fast[i].score, reference[i].score) << query.toStdString();
        EXPECT_EQ(fast[i].choice, reference[i].choice);
    }
}

}  // namespace

TEST(ExtractReference, SameChoicesScoresAndOrderForGeneratedQueries)
{
    const auto generated = testsupport::generateCatalog(1500, 5);
    const auto catalog = catalogOfGenerated(generated);
    const QStringList lines = misspelt(testsupport::generateOrderLines(generated, 300, 6), 7);
    // Pairs of limit and cut-off. A limit of 3000 is above the 1500 names, so it cuts nothing off,
    // and a limit of 0 asks for no match at all.
    const std::pair<qsizetype, double> limits[] = {{15, 60}, {10, 60}, {1, 0}, {30, 50}, {3000, 0}, {0, 0}};
    std::mt19937 random(8);
    for (const QString &line : lines) {
        const QString query = canon(line);
        const auto [limit, cutoff] = limits[random() % std::size(limits)];
        // Both sides get the same canonical query, limit and cut-off, so a difference can come
        // only from the extraction.
        expectSameMatches(extract(query, catalog->activeNames(), limit, cutoff),
                          testsupport::referenceExtract(query, catalog->activeNames(), limit, cutoff), query);
    }
}

TEST(ExtractReference, LongQueriesAndRawTexts)
{
    // Raw words (lower case, astral letters, lone surrogates) and queries past
    // 64 code points take the other paths of the subsequence.
    const QStringList choices = {
        QStringLiteral("vodka Classic 🍺"),
        QStringLiteral("ΒΟΤΚΑ CLASSIC 700ML"),
        QStringLiteral(""),
        QString(QChar(0xD800)),
        QStringLiteral("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z"),
        QStringLiteral("CLASSIC"),
        QStringLiteral("ΣΙΡΟΠΙ ΦΡΑΟΥΛΑ ΒΑΝΙΛΙΑ ΚΑΡΑΜΕΛΑ ΜΑΝΓΚΟ ΛΕΜΟΝΙ ΚΑΡΥΔΑ ΚΑΝΕΛΑ ΡΟΔΑΚΙΝΟ ΜΑΥΡΟ")};
    // There are seven choices and the limit below is 7, so with a cut-off of 0 the limit itself
    // drops none of them.
    const Choices prepared(choices);
    // Each choice is a query as well, so the empty text and the lone surrogate are tried on both
    // sides.
    QStringList queries = choices;
    queries +=
        {QStringLiteral("CLASSIC ΒΟΤΚΑ ΦΡΑΟΥΛΑ ΒΑΝΙΛΙΑ ΚΑΡΑΜΕΛΑ ΜΑΝΓΚΟ ΛΕΜΟΝΙ ΚΑΡΥΔΑ ΚΑΝΕΛΑ ΡΟΔΑΚΙΝΟ ΜΑΥΡΟ ΠΟΥΡΕΣ"),
         QStringLiteral("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2 3 4 5 6 7 8 9 CLASSIC"),
         QString(200, u'Α') + QStringLiteral(" CLASSIC"), QStringLiteral("vodka 🍺")};
    for (const QString &query : queries) {
        for (const double cutoff : {0.0, 40.0}) {
            expectSameMatches(extract(query, prepared, 7, cutoff),
                              testsupport::referenceExtract(query, prepared, 7, cutoff), query);
        }
    }
}

TEST(ExtractReference, GeneratedOrdersGiveTheSameRows)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // The catalog grows with the seed, from 450 items at seed 1 to 1000 at seed 12.
        const auto generated = testsupport::generateCatalog(400 + int(seed) * 50, seed);
        const auto catalog = catalogOfGenerated(generated);
        const QStringList mail = misspelt(testsupport::generateOrderMail(generated, seed + 100), seed);
        // The store is a fresh, empty one, so no learned line can settle a row ahead of the
        // extraction.
        const QList<Row> fast = analyzeWith(extract, mail, {}, *catalog, Store(), {});
        const QList<Row> reference = analyzeWith(testsupport::referenceExtract, mail, {}, *catalog, Store(), {});
        ASSERT_EQ(fast.size(), reference.size()) << seed;
        // Two empty lists would compare as equal; this makes sure that there are rows to compare.
        EXPECT_GT(fast.size(), 10);
        for (qsizetype i = 0; i < fast.size(); ++i)
            EXPECT_EQ(engine::rowToJson(fast[i]), engine::rowToJson(reference[i])) << seed << " row " << i;
    }
}

// The bounds that turn most choices down are met at their edges: names too long
// for letter counts, names without words, queries of more words than one mask
// word holds, cut-offs at and beyond the ends of the scale.
TEST(ExtractReference, BoundsAtTheirEdges)
{
    const auto generated = testsupport::generateCatalog(300, 9);
    QStringList texts;
    for (const auto &item : generated)
        texts.append(canon(item.name));
    const QStringList vocabulary = WordSet(texts.join(u' ')).sorted();
    QString longName;
    // The step of 7 mixes distant words and the remainder wraps round the vocabulary. The loop
    // ends at the first word that brings the name to 400 units or more.
    for (qsizetype i = 0; longName.size() < 400; i += 7)
        longName += vocabulary[i % vocabulary.size()] + u' ';
    // Adds the long name, the same name with a further ending, an empty text, a text of blanks
    // only and two names joined into one.
    texts += {longName, longName + QStringLiteral("XYZ"), QString(), QStringLiteral("   "), texts[0] + u' ' + texts[1]};
    const Choices prepared(texts);
    QStringList queries = {texts[0], texts[5] + QStringLiteral(" ΑΓΝΩΣΤΟ"), longName, QStringLiteral("ZZZ QQQ")};
    std::mt19937 random(10);
    // With 64 bits to a mask word, 65 words need a second one and 130 need a third. About a third
    // of the picks are W0, W1 and so on, numbered by position so that they differ from one
    // another.
    for (const int words : {65, 130}) {
        QStringList picked;
        for (int i = 0; i < words; ++i)
            picked.append(random() % 3 ? vocabulary[random() % quint32(vocabulary.size())]
                                       : QStringLiteral("W%1").arg(i));
        queries.append(picked.join(u' '));
    }
    for (const QString &query : queries) {
        // The cut-offs of -5 and 101 lie outside the scale of 0 to 100. The limit of 1000 exceeds
        // the 305 choices.
        for (const double cutoff : {-5.0, 0.0, 60.0, 100.0, 101.0}) {
            for (const qsizetype limit : {1, 15, 1000})
                expectSameMatches(extract(query, prepared, limit, cutoff),
                                  testsupport::referenceExtract(query, prepared, limit, cutoff), query);
        }
    }
}

// Words of few letters make many pairs whose common subsequence is as long as
// the length or the letters allow, and cut-offs equal to scores that choices
// reach exactly put those pairs at the edge of every bound.
TEST(ExtractReference, ScoresExactlyAtTheBar)
{
    std::mt19937 random(11);
    // Builds 1 to most words of 1 to 5 letters from A to D. So small an alphabet makes equal
    // scores and shared words frequent.
    const auto text = [&](int most) {
        QStringList words;
        for (int word = 0, count = 1 + int(random() % quint32(most)); word < count; ++word) {
            QString letters;
            for (int i = 0, length = 1 + int(random() % 5); i < length; ++i)
                letters.append(QChar(char16_t(u'A' + random() % 4)));
            words.append(letters);
        }
        return words.join(u' ');
    };
    QStringList texts;
    for (int i = 0; i < 400; ++i)
        texts.append(text(4));
    const Choices prepared(texts);
    for (int i = 0; i < 30; ++i) {
        const QString query = text(4);
        QList<double> scores;
        // With a cut-off of 0 and room for all texts, the reference lists the scores that this
        // query reaches.
        for (const Match &match : testsupport::referenceExtract(query, prepared, texts.size(), 0))
            scores.append(match.score);
        // std::unique drops only neighbours that are equal, which is enough because matches come
        // ordered by score.
        scores.erase(std::unique(scores.begin(), scores.end()), scores.end());
        // Takes at most eight of the distinct scores, spread over the list: with 20 scores the
        // step is 1 + 20 / 8 = 3, which gives places 0, 3, 6, 9, 12, 15 and 18. With fewer than
        // eight scores the step is 1 and each is used.
        for (qsizetype at = 0; at < scores.size(); at += 1 + scores.size() / 8) {
            for (const qsizetype limit : {1, 5, 400})
                expectSameMatches(extract(query, prepared, limit, scores[at]),
                                  testsupport::referenceExtract(query, prepared, limit, scores[at]), query);
        }
    }
}

// The bench's order over catalogs of the sizes it measures: the same rows
// through the extraction and the previous one, and through the reference
// where it is quick enough.
TEST(ExtractReference, TheBenchOrderGivesTheSameRowsAtEverySize)
{
    for (const int size : {2000, 5000, 20000}) {
        const auto generated = testsupport::generateCatalog(size);
        const auto catalog = catalogOfGenerated(generated);
        const QStringList mail = testsupport::generateOrderMail(generated);
        const QString customer = QStringLiteral("Καφέ Μπαρ Η Πλατεία");
        // This result is made once for each size and then held against the other extractions in
        // turn.
        const QList<Row> fast = analyzeWith(extract, mail, customer, *catalog, Store(), {});
        EXPECT_GT(fast.size(), 20) << size;
        QList<Extractor> others{testsupport::previousExtract};
        // The reference joins for 2000 and 5000 items; at 20000 only the previous extraction is
        // compared.
        if (size <= 5000)
            others.append(testsupport::referenceExtract);
        for (const Extractor other : others) {
            const QList<Row> rows = analyzeWith(other, mail, customer, *catalog, Store(), {});
            ASSERT_EQ(fast.size(), rows.size()) << size;
            for (qsizetype i = 0; i < fast.size(); ++i)
                EXPECT_EQ(engine::rowToJson(fast[i]), engine::rowToJson(rows[i])) << size << " row " << i;
        }
    }
}

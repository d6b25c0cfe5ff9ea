#include "engine/analysis_p.h"
#include "engine/canon_p.h"

#include "tests/support/order_generator.h"
#include "tests/support/reference_extract.h"

#include <gtest/gtest.h>
#include <random>

using namespace engine;

namespace {

std::shared_ptr<const Catalog> catalogOf(const QList<testsupport::GeneratedItem> &generated)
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
    std::mt19937 random(seed);
    for (QString &line : lines) {
        if (line.size() < 4 || random() % 2)
            continue;
        const auto at = qsizetype(random() % quint32(line.size()));
        if (random() % 2)
            line.remove(at, 1);
        else
            line.insert(at, line[at]);
    }
    return lines;
}

void expectSameMatches(const QList<Match> &fast, const QList<Match> &reference, const QString &query)
{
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
    const auto catalog = catalogOf(generated);
    const QStringList lines = misspelt(testsupport::generateOrderLines(generated, 300, 6), 7);
    const std::pair<qsizetype, double> limits[] = {{15, 60}, {10, 60}, {1, 0}, {30, 50}, {3000, 0}, {0, 0}};
    std::mt19937 random(8);
    for (const QString &line : lines) {
        const QString query = canon(line);
        const auto [limit, cutoff] = limits[random() % std::size(limits)];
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
    const Choices prepared(choices);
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
        const auto generated = testsupport::generateCatalog(400 + int(seed) * 50, seed);
        const auto catalog = catalogOf(generated);
        const QStringList mail = misspelt(testsupport::generateOrderMail(generated, seed + 100), seed);
        const QList<Row> fast = analyzeWith(extract, mail, {}, *catalog, Store(), {});
        const QList<Row> reference = analyzeWith(testsupport::referenceExtract, mail, {}, *catalog, Store(), {});
        ASSERT_EQ(fast.size(), reference.size()) << seed;
        EXPECT_GT(fast.size(), 10);
        for (qsizetype i = 0; i < fast.size(); ++i)
            EXPECT_EQ(fast[i].toJson(), reference[i].toJson()) << seed << " row " << i;
    }
}

#pragma once

#include "engine/catalog.h"
#include "engine/fuzzy_choices_p.h"
#include "engine/line_quantity_p.h"
#include "engine/quantity.h"
#include "engine/row.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// The words of canon(text) without quantities, units and number words.
QString _description(QStringView text);

// Equal words, or one the prefix of the other (4 code points or more), or
// close spellings (5 code points or more, ratio at least 85).
bool _sameWord(const QString &a, const QString &b);

// The words of a, in a's order, that have a _sameWord partner in b.
QStringList _common(const QStringList &a, const QStringList &b);

// The heading words that _fuzzy adds to a line's description: none for a line
// of more than two words, else the context words that the line lacks, sorted.
QStringList _extraWords(const QStringList &words, const QStringList &context);

// The best active item for a line's description, or none. words is
// meaningful(text); quantity that of the order line, which also tells its
// pack and size; context the heading words that precede the line.
std::optional<Row> _fuzzy(const QString &text, const QStringList &words, const LineQuantity &quantity,
                          const Catalog &catalog, const QStringList &context, Extractor extractor = extract);

// The line with every long word that the catalog does not know replaced by its
// closest vocabulary word; none when nothing was replaced.
std::optional<QString> _vocabFix(QStringView line, const Catalog &catalog);
std::optional<QString> _closestWord(const QString &word, const Catalog &catalog);

// The row of a found item.
Row _row(const QString &src, const Item &item, const QtyUnit &quantity, int score, const QString &how);

}  // namespace engine

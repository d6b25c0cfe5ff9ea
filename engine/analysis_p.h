#pragma once

#include "engine/analysis.h"
#include "engine/fuzzy_choices_p.h"
#include "engine/quantity_reading_p.h"

namespace engine {

// One prepared order line with what every strategy reads of it.
struct OrderLine {
    QString text;
    QString key;                   // norm(text)
    QStringList words;             // meaningful(text)
    QuantityReading reading;       // readQuantity(text)
    std::optional<QtyUnit> below;  // of the quantity-only line written under it
};

// analyze with the given extraction in place of extract.
QList<Row> analyzeWith(Extractor extractor, const QStringList &lines, const std::optional<QString> &customer,
                       const Catalog &catalog, const Store &store, const QString &orderNo);

// Every code token of a raw line, in order.
QStringList _tokens(QStringView line);

}  // namespace engine

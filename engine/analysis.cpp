#include "engine/analysis.h"

#include "engine/expressions.h"
#include "engine/fuzzy_description.h"
#include "engine/greek_to_latin.h"
#include "engine/line_preparation.h"
#include "engine/line_words.h"
#include "engine/text_keys.h"

#include <QSet>

namespace engine {

namespace {

// Longer lines are never matched by description.
constexpr qsizetype descriptionLimit = 200;

bool isAllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The quantity of the line, else of its quantity-only line below it, unless a
// table column gives it.
class QuantityReader {
public:
    QuantityReader(const QString &line, const QString &qtyLine, const std::optional<QtyUnit> &tableQty)
        : m_line(line)
        , m_qtyLine(qtyLine)
        , m_tableQty(tableQty)
    {}

    QtyUnit operator()(QStringView name = {}) const
    {
        if (m_tableQty && !m_tableQty->qty.isEmpty())
            return *m_tableQty;
        QtyUnit found = qtyUnit(m_line, name);
        if (found.qty.isEmpty() && !m_qtyLine.isEmpty()) {
            const QtyUnit below = qtyUnit(m_qtyLine);
            found.qty = below.qty;
            if (!below.unit.isEmpty())
                found.unit = below.unit;
        }
        return found;
    }

private:
    const QString &m_line;
    const QString &m_qtyLine;
    const std::optional<QtyUnit> &m_tableQty;
};

std::optional<Row> learnedRow(const QString &line, const QString &key, const Catalog &catalog, const Store &store,
                              const std::optional<QString> &customer, const QuantityReader &qu)
{
    const QString scope = customer.value_or(QString());
    std::optional<QString> code = store.learnedCode(scope, key);
    if (!code)
        code = store.learnedCode(QString(), key);
    if (!code)
        code = _learnedByKey(store, scope, learnKey(line));
    if (!code)
        return std::nullopt;
    const Item *item = catalog.byCode(*code);
    if (!item)
        return std::nullopt;
    return _row(line, *item, qu(), 100, how::learned);
}

std::optional<Row> codeRow(const QString &line, const Catalog &catalog, const QString &orderNo,
                           const QuantityReader &qu)
{
    const QStringList tokens = _tokens(line);
    const QString orderKey = orderNo.isEmpty() ? QString() : Catalog::codeKey(orderNo);
    std::optional<QStringList> lineWords;
    for (const QString &token : tokens) {
        const QString key = Catalog::codeKey(token);
        if (!orderKey.isEmpty() && key == orderKey)
            continue;
        const ItemsView found = catalog.codeIndex(key);
        if (found.isEmpty())
            continue;
        const Item &item = found[0];
        bool accepted = !isAllDigits(token);
        if (!accepted) {
            if (!lineWords)
                lineWords = meaningful(line);
            accepted =
                !_common(*lineWords, meaningful(item.name())).isEmpty() || (_rlen(token) >= 4 && tokens.size() <= 3);
        }
        if (accepted)
            return _row(line, item, qu(token), 100, how::code);
    }
    return std::nullopt;
}

std::optional<Row> capped(std::optional<Row> row, const QString &line)
{
    if (row) {
        row->src = line;
        row->score = std::min(row->score, thinEvidenceCap);
    }
    return row;
}

std::optional<Row> descriptionRow(const QString &line, const QString &key, const Catalog &catalog,
                                  const QStringList &context, const QuantityReader &qu)
{
    // The cheap length check first: the other checks read the whole line.
    if (_rlen(key) > descriptionLimit)
        return std::nullopt;
    const QStringList words = meaningful(line);
    if (words.isEmpty() || _phone().match(line).hasMatch())
        return std::nullopt;
    const QtyUnit quantity = qu();
    if (quantity.qty.isEmpty())
        return std::nullopt;
    std::optional<Row> row = _fuzzy(line, words, quantity, catalog, context);
    // A context that added no words to the search would only repeat it.
    if (!row && !_extraWords(words, context).isEmpty())
        row = _fuzzy(line, words, quantity, catalog, {});
    if (!row && _greek().match(line).hasMatch()) {
        const QString latin = greekToLatin(line);
        if (latin != line)
            row = capped(_fuzzy(latin, meaningful(latin), quantity, catalog, context), line);
    }
    if (row)
        return row;
    const std::optional<QString> fixed = _vocabFix(line, catalog);
    if (!fixed)
        return std::nullopt;
    return capped(_fuzzy(*fixed, meaningful(*fixed), quantity, catalog, context), line);
}

}  // namespace

QStringList _tokens(QStringView line)
{
    static const QRegularExpression token = re(QStringLiteral("[0-9A-Za-zΑ-Ωα-ωά-ώ][\\w.\\-/]*"));
    QStringList result;
    for (auto it = token.globalMatch(line); it.hasNext();)
        result.append(it.next().captured());
    return result;
}

std::optional<Row> matchLine(const QString &line, const Catalog &catalog, const Store &store,
                             const std::optional<QString> &customer, const QStringList &context, const QString &orderNo,
                             const QString &qtyLine, const std::optional<QtyUnit> &tableQty)
{
    const QString key = norm(line);
    if (_rlen(key) < 3 || isQtyOnly(line) || _isHeader(line) || containsContactWord(plainUpper(line))
        || isTotalLine(line))
        return std::nullopt;
    const QuantityReader qu(line, qtyLine, tableQty);
    if (auto row = learnedRow(line, key, catalog, store, customer, qu))
        return row;
    if (auto row = codeRow(line, catalog, orderNo, qu))
        return row;
    return descriptionRow(line, key, catalog, context, qu);
}

QList<Row> analyze(const QStringList &lines, const std::optional<QString> &customer, const Catalog &catalog,
                   const Store &store, const QString &orderNo)
{
    QStringList valid;
    valid.reserve(lines.size());
    for (const QString &line : lines)
        valid.append(wellFormed(line));
    const QStringList prepared = prepareLines(valid);
    const QHash<qsizetype, QString> qtyLines = _qtyLinesMap(prepared);
    QList<Row> rows;
    QSet<QString> seen;
    QStringList context;
    bool notOrder = false;
    std::optional<TableHeader> header;
    for (qsizetype index = 0; index < prepared.size(); ++index) {
        const QString &line = prepared[index];
        const bool tabular = line.contains(u'\t') || line.contains(u'|');
        if (_startsNotOrder(line)) {
            notOrder = true;
            continue;
        }
        if (notOrder && tabular)
            continue;
        if (const auto found = _tableHeader(line)) {
            header = found;
            notOrder = false;
            continue;
        }
        if (!line.contains(u'|'))
            header.reset();
        std::optional<QtyUnit> tableQty;
        if (header) {
            tableQty = _tableQty(line, *header);
            if (!tableQty) {
                notOrder = false;
                continue;
            }
        }
        const QString qtyLine = qtyLines.value(index);
        const std::optional<Row> row = matchLine(line, catalog, store, customer, context, orderNo, qtyLine, tableQty);
        if (!row) {
            const QStringList heading = meaningful(line);
            if (!heading.isEmpty() && heading.size() <= 3 && qtyUnit(line).qty.isEmpty() && !qtyLines.contains(index)
                && !isQtyOnly(line))
                context = heading;
        } else {
            const QString rowKey = row->code + QChar(0) + row->qty + QChar(0) + row->unit;
            if (!seen.contains(rowKey)) {
                seen.insert(rowKey);
                rows.append(*row);
            }
        }
        notOrder = false;
    }
    return rows;
}

QList<Row> rowsOfLine(QStringView line, const QList<Row> &rows)
{
    // The mail line prepared as analyze prepares it, leading marker included,
    // so that a row is found for its own line.
    const QStringList prepared = prepareLines({wellFormed(line.toString())});
    QList<Row> result;
    for (const Row &row : rows) {
        const QString src = trimmed(row.src);
        if (src.isEmpty())
            continue;
        for (const QString &text : prepared) {
            if (src == text || (src.size() >= 3 && text.contains(src))) {
                result.append(row);
                break;
            }
        }
    }
    return result;
}

}  // namespace engine

/*
 * Turns the raw text lines of an order into catalog rows, and finds again which rows came from a
 * given line. Lines are cleaned, prepared and read once into OrderLine values, which analyzeWith
 * then walks in order, because table headers, sections that are not part of the order and context
 * words carry over from one line to the next. Each line is tried against learned codes, then
 * catalog codes, then descriptions, and the first strategy to give a row wins. The row's src ties
 * it to its line, so the lookup by line must prepare text the same way.
 */
#include "engine/analysis_p.h"

#include "engine/expressions.h"
#include "engine/fuzzy_description_p.h"
#include "engine/invisible_characters_p.h"
#include "engine/line_classifiers_p.h"
#include "engine/line_quantity_p.h"
#include "engine/greek_to_latin_p.h"
#include "engine/line_preparation_p.h"
#include "engine/line_words_p.h"
#include "engine/text_keys.h"
#include "engine/text_keys_p.h"

#include <QSet>

namespace engine {

namespace {

// Longer lines are never matched by description.
constexpr qsizetype descriptionLimit = 200;

// What the matcher reads of a raw line: broken UTF-16 mended, invisible
// characters gone.
QString matchable(const QString &line)
{
    return withoutInvisible(wellFormed(line));
}

// Only ASCII digits count, and empty text is not a number.
bool isAllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Looks for the exact key under the customer, then under the empty scope shared by all, and last
// for the looser learnKey under the customer. Without a customer the scope is itself empty. A
// learned code the catalog does not hold gives no row, so the line goes on to the other
// strategies.
std::optional<Row> learnedRow(const QString &line, const QString &key, const Catalog &catalog, const Store &store,
                              const std::optional<QString> &customer, const LineQuantity &qu)
{
    const QString scope = customer.value_or(QString());
    std::optional<QString> code = store.learnedCode(scope, key);
    if (!code)
        code = store.learnedCode(QString(), key);
    if (!code)
        code = store.learnedCodeByLearnKey(scope, learnKey(line));
    if (!code)
        return std::nullopt;
    const Item *item = catalog.byCode(*code);
    if (!item)
        return std::nullopt;
    return _row(line, *item, qu.of(*item), 100, how::learned);
}

std::optional<Row> codeRow(const OrderLine &line, const Catalog &catalog, const QString &orderNo,
                           const LineQuantity &qu)
{
    const QStringList tokens = _tokens(line.text);
    const QString orderKey = orderNo.isEmpty() ? QString() : Catalog::codeKey(orderNo);
    for (const QString &token : tokens) {
        const QString key = Catalog::codeKey(token);
        // The order's own number may be written in a line and must not be taken for an item code.
        if (!orderKey.isEmpty() && key == orderKey)
            continue;
        const ItemsView found = catalog.codeIndex(key);
        if (found.isEmpty())
            continue;
        const Item &item = found[0];
        // A token with anything but digits is accepted as soon as the catalog knows it. A plain
        // number could as well be a quantity or a size, so it needs a word shared with the item,
        // or a length of 4 or more in a line of at most three tokens: "1234 5" can pass on 1234,
        // but 5 needs a shared word. A refused token leaves the later ones to be tried.
        bool accepted = !isAllDigits(token);
        if (!accepted)
            accepted = !_common(line.words, item.words()).isEmpty() || (_rlen(token) >= 4 && tokens.size() <= 3);
        if (accepted)
            return _row(line.text, item, qu.of(item, token), 100, how::code);
    }
    return std::nullopt;
}

// For rows found through altered text: src goes back to the line as written, since
// rowPositionsOfLine compares it with that, and the score is lowered to the cap if above it.
std::optional<Row> capped(std::optional<Row> row, const QString &line)
{
    if (row) {
        row->src = line;
        row->score = std::min(row->score, thinEvidenceCap);
    }
    return row;
}

std::optional<Row> descriptionRow(const OrderLine &line, const Catalog &catalog, const QStringList &context,
                                  const LineQuantity &qu, Extractor extractor)
{
    const QString &text = line.text;
    const QStringList &words = line.words;
    if (_rlen(line.key) > descriptionLimit || words.isEmpty() || _phone().match(text).hasMatch())
        return std::nullopt;
    // A description without a quantity gives no row here; analyzeWith may then keep its words as
    // context.
    if (qu().qty.isEmpty())
        return std::nullopt;
    std::optional<Row> row = _fuzzy(text, words, qu, catalog, context, extractor);
    // A context that added no words to the search would only repeat it.
    if (!row && !_extraWords(words, context).isEmpty())
        row = _fuzzy(text, words, qu, catalog, {}, extractor);
    // The attempts run from the text as written to the most altered, each only when the earlier
    // ones found nothing. Text that transliteration leaves unchanged is not searched again.
    if (!row && _greek().match(text).hasMatch()) {
        const QString latin = greekToLatin(text);
        if (latin != text)
            row = capped(_fuzzy(latin, meaningful(latin), qu, catalog, context, extractor), text);
    }
    if (row)
        return row;
    const std::optional<QString> fixed = _vocabFix(text, catalog);
    if (!fixed)
        return std::nullopt;
    return capped(_fuzzy(*fixed, meaningful(*fixed), qu, catalog, context, extractor), text);
}

std::optional<Row> matchLine(const OrderLine &line, const Catalog &catalog, const Store &store,
                             const std::optional<QString> &customer, const QStringList &context, const QString &orderNo,
                             const std::optional<QtyUnit> &tableQty, Extractor extractor)
{
    // These lines are refused before any strategy, so even a learned code cannot turn a header,
    // contact or total line into a row.
    if (_rlen(line.key) < 3 || line.reading.qtyOnly || _isHeader(line.text)
        || containsContactWord(plainUpper(line.text)) || isTotalLine(line.text))
        return std::nullopt;
    const LineQuantity qu(line.text, line.reading, line.below, tableQty);
    if (auto row = learnedRow(line.text, line.key, catalog, store, customer, qu))
        return row;
    if (auto row = codeRow(line, catalog, orderNo, qu))
        return row;
    return descriptionRow(line, catalog, context, qu, extractor);
}

// Each line's derived texts, computed once for every strategy.
QList<OrderLine> orderLines(const QStringList &prepared)
{
    QList<OrderLine> lines;
    lines.reserve(prepared.size());
    std::vector<bool> qtyOnly;
    qtyOnly.reserve(size_t(prepared.size()));
    for (const QString &text : prepared) {
        OrderLine line;
        line.text = text;
        line.key = norm(line.text);
        line.words = meaningful(line.text);
        line.reading = readQuantity(line.text);
        qtyOnly.push_back(line.reading.qtyOnly);
        lines.append(std::move(line));
    }
    const QHash<qsizetype, qsizetype> below = _qtyLinesMap(qtyOnly);
    for (auto entry = below.constBegin(); entry != below.constEnd(); ++entry)
        lines[entry.key()].below = lines[entry.value()].reading.quantity;
    return lines;
}

}  // namespace

QStringList _tokens(QStringView line)
{
    // Punctuation inside a code is kept but cannot start one: "(AB-12, 5)" gives "AB-12" and "5".
    static const QRegularExpression token = re(QStringLiteral("[0-9A-Za-zΑ-Ωα-ωά-ώ][\\w.\\-/]*"));
    QStringList result;
    for (auto it = token.globalMatch(line); it.hasNext();)
        result.append(it.next().captured());
    return result;
}

QList<Row> analyzeWith(Extractor extractor, const QStringList &lines, const std::optional<QString> &customer,
                       const Catalog &catalog, const Store &store, const QString &orderNo)
{
    QStringList valid;
    valid.reserve(lines.size());
    for (const QString &line : lines)
        valid.append(matchable(line));
    const QList<OrderLine> prepared = orderLines(prepareLines(valid));
    QList<Row> rows;
    QSet<QString> seen;
    QStringList context;
    bool notOrder = false;
    std::optional<TableHeader> header;
    for (const OrderLine &line : prepared) {
        const QString &text = line.text;
        const bool tabular = text.contains(u'\t') || text.contains(u'|');
        if (_startsNotOrder(text)) {
            notOrder = true;
            continue;
        }
        // Once a line has started a part that is not the order, lines with tabs or bars are
        // dropped, table headers among them, until a line with neither is read and clears the
        // flag.
        if (notOrder && tabular)
            continue;
        if (const auto found = _tableHeader(text)) {
            header = found;
            notOrder = false;
            continue;
        }
        // A header holds only for the unbroken run of lines with a bar after it; a line with tabs
        // alone ends the table too.
        if (!text.contains(u'|'))
            header.reset();
        std::optional<QtyUnit> tableQty;
        if (header) {
            tableQty = _tableQty(text, *header);
            // Under a header, a line without a table quantity is skipped, not matched as free
            // text.
            if (!tableQty) {
                notOrder = false;
                continue;
            }
        }
        const std::optional<Row> row = matchLine(line, catalog, store, customer, context, orderNo, tableQty, extractor);
        if (!row) {
            // One to three words with no quantity of their own or below them are taken as a
            // heading for the lines that follow. They stay the context until another such line
            // replaces them; a matched row does not clear them.
            if (!line.words.isEmpty() && line.words.size() <= 3 && line.reading.quantity.qty.isEmpty() && !line.below
                && !line.reading.qtyOnly)
                context = line.words;
        } else {
            // The null characters keep the fields apart: without them code "A1" with qty "2" and
            // code "A" with qty "12" would give the same key. A repeat of code, quantity and unit
            // is dropped, and the first row keeps its src.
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

QList<Row> analyze(const QStringList &lines, const std::optional<QString> &customer, const Catalog &catalog,
                   const Store &store, const QString &orderNo)
{
    return analyzeWith(extract, lines, customer, catalog, store, orderNo);
}

QList<Row> rowsOfLine(QStringView line, const QList<Row> &rows)
{
    QList<Row> result;
    for (qsizetype at : rowPositionsOfLine(line, lineSources(rows)))
        result.append(rows[at]);
    return result;
}

// One entry for each row, empty ones included, because rowsOfLine uses positions in this list as
// indexes into rows.
QStringList lineSources(const QList<Row> &rows)
{
    QStringList sources;
    sources.reserve(rows.size());
    for (const Row &row : rows)
        sources.append(trimmed(row.src));
    return sources;
}

QList<qsizetype> rowPositionsOfLine(QStringView line, const QStringList &sources)
{
    // The mail line prepared as analyze prepares it, leading marker included,
    // so that a row is found for its own line.
    const QStringList prepared = prepareLines({matchable(line.toString())});
    QList<qsizetype> result;
    for (qsizetype at = 0; at < sources.size(); ++at) {
        const QString &src = sources[at];
        if (src.isEmpty())
            continue;
        for (const QString &text : prepared) {
            // A source shorter than three characters must equal the text, or "5" would be found
            // within "15". The break keeps a row from being listed twice when the line was
            // prepared into several texts.
            if (src == text || (src.size() >= 3 && text.contains(src))) {
                result.append(at);
                break;
            }
        }
    }
    return result;
}

}  // namespace engine

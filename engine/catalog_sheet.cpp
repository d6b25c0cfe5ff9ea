/*
 * Builds a catalog from an item sheet. The headers are matched to roles first, and a sheet without
 * a code or name column is refused as a whole. Each row then becomes trimmed fields, gets its
 * pieces per box from the cell or else from the name, and turns into an Item that shares one
 * CatalogWords with the others. The items and the canonical names gathered on the way go to
 * fromItems together, so both must describe the same rows in the same order.
 */
#include "engine/catalog.h"

#include "engine/catalog_columns_p.h"
#include "engine/catalog_words_p.h"
#include "engine/format_error.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <algorithm>

namespace engine {

namespace {

// Holds the header chosen for each role, or nothing where the sheet has no such column. Only code
// and name are mandatory, which fromSheet checks.
struct ItemColumns {
    std::optional<QString> code, name, aux, factory, barcode, supplier, active, perBox;
};

ItemColumns itemColumns(const QStringList &headers)
{
    static const ColumnRule code{{QStringLiteral("Κωδικός"), QStringLiteral("Κωδικός Είδους"),
                                  QStringLiteral("Κωδ. Είδους"), QStringLiteral("Κωδ Είδους"), QStringLiteral("Code"),
                                  QStringLiteral("Item Code"), QStringLiteral("SKU")},
                                 {QStringLiteral("ΚΩΔΙΚ"), QStringLiteral("ΚΩΔ "), QStringLiteral("CODE")},
                                 {QStringLiteral("ΒΟΗΘ"), QStringLiteral("ΕΡΓΟΣΤ"), QStringLiteral("ΠΡΟΜΗΘ"),
                                  QStringLiteral("BARCODE"), QStringLiteral("ΠΕΛΑΤ")}};
    static const ColumnRule name{
        {QStringLiteral("Όνομα"), QStringLiteral("Περιγραφή"), QStringLiteral("Περιγραφή Είδους"),
         QStringLiteral("Όνομα Είδους"), QStringLiteral("Description"), QStringLiteral("Name"), QStringLiteral("Item")},
        {QStringLiteral("ΠΕΡΙΓΡ"), QStringLiteral("ΟΝΟΜΑ"), QStringLiteral("DESCR")},
        {QStringLiteral("ΠΡΟΜΗΘ"), QStringLiteral("ΟΙΚΟΓ"), QStringLiteral("ΚΑΤΗΓ"), QStringLiteral("ΑΠΟΘΗΚ")}};
    static const ColumnRule aux{{QStringLiteral("Βοηθητικός Κωδικός")}, {QStringLiteral("ΒΟΗΘ")}};
    static const ColumnRule factory{{QStringLiteral("Κωδικός Εργοστασίου")}, {QStringLiteral("ΕΡΓΟΣΤ")}};
    static const ColumnRule barcode{{QStringLiteral("Barcode"), QStringLiteral("EAN")},
                                    {QStringLiteral("BARCODE"), QStringLiteral("EAN")}};
    static const ColumnRule supplier{{QStringLiteral("Όνομα - Προμηθευτής")},
                                     {QStringLiteral("ΠΡΟΜΗΘ"), QStringLiteral("SUPPLIER")}};
    // ΑΝΕΝΕΡΓ contains ΕΝΕΡΓ but means the opposite, so it stands in the third list, apart from
    // the words that point to this column.
    static const ColumnRule active{
        {QStringLiteral("Ενεργό")}, {QStringLiteral("ΕΝΕΡΓ"), QStringLiteral("ACTIVE")}, {QStringLiteral("ΑΝΕΝΕΡΓ")}};
    static const ColumnRule perBox{{QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("Τεμάχια ανά κιβώτιο")},
                                   {QStringLiteral("ΣΧΕΣΗ"), QStringLiteral("ΣΥΝΤΕΛ"), QStringLiteral("ΤΕΜ ΚΙΒ"),
                                    QStringLiteral("ΤΕΜΑΧΙΑ ΑΝΑ"), QStringLiteral("PER BOX"),
                                    QStringLiteral("PER CASE")}};
    // The values fill ItemColumns by position, so their order must be that of its members; all
    // have one type, and the compiler would not notice a swap.
    return {pickCol(headers, code),    pickCol(headers, name),     pickCol(headers, aux),    pickCol(headers, factory),
            pickCol(headers, barcode), pickCol(headers, supplier), pickCol(headers, active), pickCol(headers, perBox)};
}

// An item is inactive only when its cell says so in one of the listed words. A blank cell or any
// other text leaves it active.
bool meansInactive(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    static const QStringList no = {QStringLiteral("ΟΧΙ"), QStringLiteral("NO"), QStringLiteral("FALSE"),
                                   QStringLiteral("0")};
    return no.contains(norm(cell));
}

// A column that names boxes may say 1 piece per box; a ratio column with 1
// in it says nothing, and the name decides.
double perBoxThreshold(const QString &header)
{
    const QString key = norm(header);
    const bool namesBoxes = key.contains(u"ΚΙΒ") || key.contains(u"PER BOX") || key.contains(u"PER CASE");
    // The caller accepts only values strictly above this. With 0 a written 1 is kept; with 1 a
    // written 1 is dropped, while 12 passes either way.
    return namesBoxes ? 0 : 1;
}

}  // namespace

std::shared_ptr<const Catalog> Catalog::fromSheet(const Sheet &sheet)
{
    const ItemColumns columns = itemColumns(sheet.columns);
    if (!columns.code || !columns.name)
        throw FormatError(QStringLiteral("Δεν βρέθηκαν στήλες για κωδικό και περιγραφή είδους.\n"
                                         "Χρειάζεται στήλη «Κωδικός» και στήλη «Όνομα» ή «Περιγραφή».\n\n"
                                         "Στήλες του αρχείου: {0}"),
                          {listedHeaders(sheet.columns)});
    const double threshold = columns.perBox ? perBoxThreshold(*columns.perBox) : 0;
    QList<Item> items;
    items.reserve(sheet.rows.size());
    // One object serves all rows, so a word repeated in several names is worked out once. It has
    // to outlive the loop, since the canonical names are taken from it at the end.
    CatalogWords words;
    const qsizetype code = sheet.at(columns.code);
    const qsizetype name = sheet.at(columns.name);
    const qsizetype aux = sheet.at(columns.aux);
    const qsizetype factory = sheet.at(columns.factory);
    const qsizetype barcode = sheet.at(columns.barcode);
    const qsizetype supplier = sheet.at(columns.supplier);
    const qsizetype active = sheet.at(columns.active);
    const qsizetype perBox = sheet.at(columns.perBox);
    for (const QStringList &row : sheet.rows) {
        const auto cell = [&](qsizetype position) { return trimmed(cellAt(row, position)); };
        // Filled by position, in the order of the members of Item::Fields. piecesPerBox is set
        // further down because it may need the trimmed name.
        Item::Fields fields{cell(code),
                            cell(name),
                            cell(aux),
                            cell(factory),
                            cell(barcode),
                            cell(supplier),
                            !meansInactive(cell(active))};
        // The row is dropped before words is handed to an Item, so no name is gathered for an item
        // that does not exist. A row with a code but an empty name stays, and so does a repeated
        // code.
        if (fields.code.isEmpty())
            continue;
        const auto written = readDecimal(cell(perBox));
        // The cell wins when it holds a number above the threshold; otherwise the name is asked,
        // which may give nothing either. Under a ratio header, a cell of 1 and the name «6X0.7LT»
        // give 6.
        fields.piecesPerBox = written && *written > threshold ? written : perBoxFromName(fields.name);
        items.emplaceBack(std::move(fields), &words);
    }
    // Taken only after the last row, because taking the names empties them in words.
    return fromItems(std::move(items), words.takeCanonicalNames());
}

}  // namespace engine

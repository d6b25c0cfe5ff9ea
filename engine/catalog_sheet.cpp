#include "engine/catalog.h"

#include "engine/catalog_columns_p.h"
#include "engine/format_error.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <algorithm>

namespace engine {

namespace {

struct ItemColumns {
    std::optional<QString> code, name, aux, factory, barcode, supplier, active, perBox;
};

ItemColumns itemColumns(const QStringList &headers)
{
    static const ColumnRule code{{u"Κωδικός"_qs, u"Κωδικός Είδους"_qs, u"Κωδ. Είδους"_qs, u"Κωδ Είδους"_qs, u"Code"_qs,
                                  u"Item Code"_qs, u"SKU"_qs},
                                 {u"ΚΩΔΙΚ"_qs, u"ΚΩΔ "_qs, u"CODE"_qs},
                                 {u"ΒΟΗΘ"_qs, u"ΕΡΓΟΣΤ"_qs, u"ΠΡΟΜΗΘ"_qs, u"BARCODE"_qs, u"ΠΕΛΑΤ"_qs}};
    static const ColumnRule name{{u"Όνομα"_qs, u"Περιγραφή"_qs, u"Περιγραφή Είδους"_qs, u"Όνομα Είδους"_qs,
                                  u"Description"_qs, u"Name"_qs, u"Item"_qs},
                                 {u"ΠΕΡΙΓΡ"_qs, u"ΟΝΟΜΑ"_qs, u"DESCR"_qs},
                                 {u"ΠΡΟΜΗΘ"_qs, u"ΟΙΚΟΓ"_qs, u"ΚΑΤΗΓ"_qs, u"ΑΠΟΘΗΚ"_qs}};
    static const ColumnRule aux{{u"Βοηθητικός Κωδικός"_qs}, {u"ΒΟΗΘ"_qs}};
    static const ColumnRule factory{{u"Κωδικός Εργοστασίου"_qs}, {u"ΕΡΓΟΣΤ"_qs}};
    static const ColumnRule barcode{{u"Barcode"_qs, u"EAN"_qs}, {u"BARCODE"_qs, u"EAN"_qs}};
    static const ColumnRule supplier{{u"Όνομα - Προμηθευτής"_qs}, {u"ΠΡΟΜΗΘ"_qs, u"SUPPLIER"_qs}};
    static const ColumnRule active{{u"Ενεργό"_qs}, {u"ΕΝΕΡΓ"_qs, u"ACTIVE"_qs}, {u"ΑΝΕΝΕΡΓ"_qs}};
    static const ColumnRule perBox{
        {u"Τεμ/Κιβώτιο"_qs, u"Τεμάχια ανά κιβώτιο"_qs},
        {u"ΣΧΕΣΗ"_qs, u"ΣΥΝΤΕΛ"_qs, u"ΤΕΜ ΚΙΒ"_qs, u"ΤΕΜΑΧΙΑ ΑΝΑ"_qs, u"PER BOX"_qs, u"PER CASE"_qs}};
    return {pickCol(headers, code),    pickCol(headers, name),     pickCol(headers, aux),    pickCol(headers, factory),
            pickCol(headers, barcode), pickCol(headers, supplier), pickCol(headers, active), pickCol(headers, perBox)};
}

bool meansInactive(QStringView cell)
{
    static const QStringList no = {u"ΟΧΙ"_qs, u"NO"_qs, u"FALSE"_qs, u"0"_qs};
    return no.contains(norm(cell));
}

// A column that names boxes may say 1 piece per box; a ratio column with 1
// in it says nothing, and the name decides.
double perBoxThreshold(const QString &header)
{
    const QString key = norm(header);
    const bool namesBoxes = key.contains(u"ΚΙΒ") || key.contains(u"PER BOX") || key.contains(u"PER CASE");
    return namesBoxes ? 0 : 1;
}

}  // namespace

std::shared_ptr<const Catalog> Catalog::fromSheet(const Sheet &sheet)
{
    const ItemColumns columns = itemColumns(sheet.columns);
    if (!columns.code || !columns.name)
        throw FormatError(u"Δεν βρέθηκαν στήλες για κωδικό και περιγραφή είδους.\n"
                          u"Χρειάζεται στήλη «Κωδικός» και στήλη «Όνομα» ή «Περιγραφή».\n\n"
                          u"Στήλες του αρχείου: {0}"_qs,
                          {listedHeaders(sheet.columns)});
    const double threshold = columns.perBox ? perBoxThreshold(*columns.perBox) : 0;
    QList<Item> items;
    items.reserve(sheet.rows.size());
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
        Item::Fields fields{cell(code),
                            cell(name),
                            cell(aux),
                            cell(factory),
                            cell(barcode),
                            cell(supplier),
                            !meansInactive(cell(active))};
        if (fields.code.isEmpty())
            continue;
        const auto written = readDecimal(cell(perBox));
        fields.piecesPerBox = written && *written > threshold ? written : perBoxFromName(fields.name);
        items.append(Item(std::move(fields)));
    }
    return fromItems(std::move(items));
}

}  // namespace engine

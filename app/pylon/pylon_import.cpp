/*
 * Turns a list of JSON rows into a table of texts under the headings of a given column list.
 * pylonTable works in three passes: it gathers member names from the leading rows, settles which
 * member feeds which column, then reads the cells of the whole list through that choice. Names are
 * matched by pylonNameKey on both sides, but cells are fetched under the member's own spelling.
 * The two column lists are constant, so no call affects the next.
 */
#include "app/pylon/pylon_import_p.h"

#include <QSet>

#include <cmath>

namespace app {

namespace {

// Rows whose member names are collected; a member that appears only later is
// not mapped.
constexpr qsizetype sampledRows = 50;

// A whole float loses its fraction, so a code sent as 1205.0 reads 1205, and the 'f' format keeps
// a large one free of an exponent.
QString cellText(const platform::Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Infinity equals its own truncation, so the comparison alone would let it in. Fractions
        // go on to the general text form.
        if (std::isfinite(number) && number == std::trunc(number))
            return QString::number(number, 'f', 0);
    }
    return platform::textForm(value).trimmed();
}

}  // namespace

const QList<PylonColumn> &pylonItemColumns()
{
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid. Members stand in order of preference: with both HECODE and CODE present, HECODE fills
    // the column.
    static const QList<PylonColumn> columns = {
        {QStringLiteral("Κωδικός"),
         {QStringLiteral("HECODE"), QStringLiteral("HEITEMSCODE"), QStringLiteral("HEITEMCODE"),
          QStringLiteral("ITEMCODE"), QStringLiteral("CODE")}},
        {QStringLiteral("Περιγραφή"),
         {QStringLiteral("HENAME"), QStringLiteral("HEITEMSNAME"), QStringLiteral("HEITEMNAME"),
          QStringLiteral("ITEMNAME"), QStringLiteral("NAME"), QStringLiteral("DESCRIPTION")}},
        {QStringLiteral("Βοηθητικός Κωδικός"),
         {QStringLiteral("HEAUXILIARYCODE"), QStringLiteral("HEITEMAUXILIARYCODE")}},
        {QStringLiteral("Κωδικός Εργοστασίου"), {QStringLiteral("HEFACTORYCODE"), QStringLiteral("HEITEMFACTORYCODE")}},
        {QStringLiteral("Barcode"),
         {QStringLiteral("HEBARCODE"), QStringLiteral("HEITEMBARCODE"), QStringLiteral("BARCODE")}},
        {QStringLiteral("Όνομα - Προμηθευτής"),
         {QStringLiteral("HEITEMSPLRNAME"), QStringLiteral("HESPLRNAME"), QStringLiteral("SUPPLIERNAME")}},
        {QStringLiteral("Ενεργό"),
         {QStringLiteral("HEACTIVE"), QStringLiteral("HEISACTIVE"), QStringLiteral("ACTIVE")}},
        {QStringLiteral("1η Μ.Μ."),
         {QStringLiteral("HEAMUABBREVIATION"), QStringLiteral("HEAMUNAME"), QStringLiteral("HEAMUCODE")}},
        {QStringLiteral("2η Μ.Μ."),
         {QStringLiteral("HEBMUABBREVIATION"), QStringLiteral("HEBMUNAME"), QStringLiteral("HEBMUCODE")}},
        {QStringLiteral("Σχέση"), {QStringLiteral("HEITEMMSNTRELATION"), QStringLiteral("HEMSNTRELATION")}},
    };
    return columns;
}

const QList<PylonColumn> &pylonCustomerColumns()
{
    static const QList<PylonColumn> columns = {
        {QStringLiteral("Κωδικός"),
         {QStringLiteral("HECODE"), QStringLiteral("HECSTMCODE"), QStringLiteral("CUSTOMERCODE"),
          QStringLiteral("CODE")}},
        {QStringLiteral("Επωνυμία"),
         {QStringLiteral("HENAME"), QStringLiteral("HECSTMNAME"), QStringLiteral("CUSTOMERNAME"),
          QStringLiteral("NAME")}},
        {QStringLiteral("ΑΦΜ"),
         {QStringLiteral("HETIN"), QStringLiteral("HEAFM"), QStringLiteral("HETAXREGNUMBER"), QStringLiteral("TIN"),
          QStringLiteral("AFM"), QStringLiteral("VAT")}},
        {QStringLiteral("Email"), {QStringLiteral("HEEMAIL"), QStringLiteral("HEMAIL"), QStringLiteral("EMAIL")}},
    };
    return columns;
}

QString pylonNameKey(QStringView name)
{
    QString key;
    // Upper-casing comes first because the ranges below hold capitals alone: he_code becomes
    // HECODE and «1η Μ.Μ.» becomes 1ΗΜΜ.
    for (const QChar c : name.toString().toUpper()) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || (c >= u'Α' && c <= u'Ω'))
            key.append(c);
    }
    return key;
}

PylonTable pylonTable(const QList<platform::Json> &rows, const QList<PylonColumn> &columns)
{
    QStringList seen;
    QSet<QString> seenNames;
    for (qsizetype at = 0; at < std::min(rows.size(), sampledRows); ++at) {
        if (!rows.at(at).is_object())
            continue;
        for (const auto &[member, value] : rows.at(at).items()) {
            const QString name = platform::fromUtf8(member);
            if (!seenNames.contains(name)) {
                seenNames.insert(name);
                seen.append(name);
            }
        }
    }
    // Runs parallel to seen: a position found here is used there to get the member's real
    // spelling, so no name may be skipped, even when its key is empty.
    QStringList seenKeys;
    for (const QString &name : seen)
        seenKeys.append(pylonNameKey(name));

    PylonTable table;
    std::vector<std::string> members;
    for (const PylonColumn &column : columns) {
        QStringList candidates = column.members;
        candidates.prepend(column.name);
        for (const QString &candidate : candidates) {
            // When two members share a key, such as HE_CODE and hecode, the one seen first wins.
            const qsizetype found = seenKeys.indexOf(pylonNameKey(candidate));
            if (found >= 0) {
                table.header.append(column.name);
                members.push_back(platform::toUtf8(seen.at(found)));
                // Header and members have grown together at this point, which keeps cell n under
                // heading n.
                break;
            }
        }
    }
    table.cells.reserve(rows.size());
    // Rows beyond the sample are read too, and a row that is no object still yields empty cells,
    // so table rows keep the positions of the input rows.
    for (const platform::Json &row : rows) {
        QStringList cells;
        cells.reserve(qsizetype(members.size()));
        for (const std::string &member : members) {
            const auto value = row.is_object() ? row.find(member) : row.end();
            cells.append(value == row.end() ? QString() : cellText(*value));
        }
        table.cells.append(std::move(cells));
    }
    return table;
}

}  // namespace app

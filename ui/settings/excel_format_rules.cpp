/*
 * Turns a format id and the chosen column ids into the chips, description and sample cells of a
 * layout picker, and computes the next choice after a press. No function keeps the user's choice:
 * the caller passes the current format and columns in and takes the next ones back. The ids
 * general and custom frame the presets taken from app::erpPresets, while the column sets come from
 * app::customColumns and app::erpColumns.
 */
#include "ui/settings/excel_format_rules.h"

#include "app/orders/erp_columns.h"
#include "app/storage/translation.h"

#include <QHash>

namespace ui {

namespace {

const QString general = QStringLiteral("general");
const QString custom = QStringLiteral("custom");

// The translated table holds Greek source texts that go through tr on each call, so a language
// switch shows at once. An id found in neither table gives an empty string.
QString sampleValue(const QString &id)
{
    static const QHash<QString, QString> plain{
        {QStringLiteral("date"), QStringLiteral("13/10/2026")},
        {QStringLiteral("customerCode"), QStringLiteral("30.0123")},
        {QStringLiteral("afm"), QStringLiteral("099876543")},
        {QStringLiteral("orderNo"), QStringLiteral("4512")},
        {QStringLiteral("itemCode"), QStringLiteral("BAR001")},
        {QStringLiteral("itemName"), QStringLiteral("Barzini Aperitivo 0,7L")},
        {QStringLiteral("pieces"), QStringLiteral("12")},
        {QStringLiteral("boxes"), QStringLiteral("2")},
        {QStringLiteral("qty"), QStringLiteral("2")},
    };
    static const QHash<QString, QString> translated{
        {QStringLiteral("customer"), QStringLiteral("Κάβα Παράδειγμα")},
        {QStringLiteral("unit"), QStringLiteral("ΚΙΒ")},
        {QStringLiteral("salesName"), QStringLiteral("Γιώργος")},
        {QStringLiteral("note"), QStringLiteral("Παραγγελία εβδομάδας")},
    };
    if (const auto found = translated.constFind(id); found != translated.cend())
        return app::i18n::tr(*found);
    return plain.value(id);
}

}  // namespace

QList<FormatChip> formatChips(const QString &format)
{
    QList<FormatChip> chips{{general, app::i18n::tr(QStringLiteral("Γενικό (όπως σήμερα)"))}};
    for (const app::ErpPreset &preset : app::erpPresets())
        chips.append({preset.format, preset.name});
    chips.append({custom, app::i18n::tr(QStringLiteral("Δική μου μορφή"))});
    // The selection is set after the list is complete, so presets and fixed chips follow one rule.
    // A format that matches no id leaves all chips unselected.
    for (FormatChip &chip : chips)
        chip.selected = chip.id == format;
    return chips;
}

QString formatDescription(const QString &format)
{
    if (format == general)
        return app::i18n::tr(
            QStringLiteral("Το Excel με τα στοιχεία της παραγγελίας επάνω και τα είδη από κάτω, όπως πάντα."));
    if (format == custom)
        return app::i18n::tr(QStringLiteral("Πατήστε τις στήλες με τη σειρά που τις θέλετε. Ξαναπάτημα = αφαίρεση."));
    // Any id other than general and custom lands here, so the presets share this text.
    return app::i18n::tr(
        QStringLiteral("Μία γραμμή για κάθε είδος, με την ποσότητα σε τεμάχια, για εισαγωγή στο ERP. Δοκιμάστε "
                       "το πρώτα με μια παραγγελία: αν το πρότυπο εισαγωγής της εγκατάστασης θέλει άλλες στήλες, "
                       "«Δική μου μορφή»."));
}

QList<FormatChip> columnChips(const QStringList &columns)
{
    QList<FormatChip> chips;
    for (const app::ErpColumn &column : app::customColumns()) {
        // indexOf counts from 0 and gives -1 for a column not chosen. With columns {itemCode,
        // pieces}, pieces has place 1 and its label starts with "2. ", while date has -1 and shows
        // its header alone.
        const qsizetype place = columns.indexOf(column.id);
        const QString header = app::i18n::tr(column.header);
        chips.append(
            {column.id, place < 0 ? header : QString::number(place + 1) + QStringLiteral(". ") + header, place >= 0});
    }
    return chips;
}

FormatChoice afterFormatPressed(const QString &chip, const QStringList &columns)
{
    static const QStringList defaults{QStringLiteral("customerCode"), QStringLiteral("itemCode"),
                                      QStringLiteral("pieces"), QStringLiteral("date"), QStringLiteral("orderNo")};
    if (chip == custom && columns.isEmpty())
        return {chip, defaults};
    return {chip, columns};
}

QStringList afterColumnPressed(const QStringList &columns, const QString &id)
{
    QStringList result = columns;
    // removeAll returns how many it took out; 0 means the column was not chosen, so it goes last.
    // Pressing a in {a, b, a} leaves {b}.
    if (result.removeAll(id) == 0)
        result.append(id);
    return result;
}

QList<SampleCell> sampleLine(const QString &format, const QStringList &columns)
{
    QList<SampleCell> cells;
    for (const app::ErpColumn &column : app::erpColumns(format, columns))
        cells.append({column.header, sampleValue(column.id)});
    return cells;
}

}  // namespace ui

#pragma once

// What the workbook layout picker shows and reports: its chips, its description
// and the sample line of the chosen layout.
#include <QList>
#include <QString>
#include <QStringList>

namespace ui {

struct FormatChip {
    QString id;
    QString label;  // in the display language
    bool selected = false;
};

// "general", the presets in their order, "custom"; the one equal to format is selected.
QList<FormatChip> formatChips(const QString &format);

// The small print under the chips, in the display language.
QString formatDescription(const QString &format);

// The custom columns in their order; a chosen one reads "2. Header", its place
// among the chosen ones (first occurrence).
QList<FormatChip> columnChips(const QStringList &columns);

struct FormatChoice {
    QString format;
    QStringList columns;
    bool operator==(const FormatChoice &) const = default;
};

// A format chip pressed: "custom" with no columns yet starts from the default ones;
// every other press keeps the columns, so a preset and back keeps the user's own.
FormatChoice afterFormatPressed(const QString &chip, const QStringList &columns);

// A column chip pressed: a chosen one is removed (every occurrence), another appended.
QStringList afterColumnPressed(const QStringList &columns, const QString &id);

struct SampleCell {
    QString header;  // as the workbook writes it
    QString value;   // empty where the column has no sample
};

// The sample line of the layout; empty for the general workbook and for a
// custom list without a known column.
QList<SampleCell> sampleLine(const QString &format, const QStringList &columns);

}  // namespace ui

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <utility>

namespace testsupport {

// A cell as a spreadsheet program shows it: value (text, whole number, fraction,
// or null for a formatted empty cell), bold, size and solid fill ("" for none).
struct ExpectedCell {
    QString ref;
    nlohmann::ordered_json value;
    bool bold = false;
    QString fill = {};
    double size = 11;
};

// One workbook of each layout and what an independent reader must find in it.
struct WorkbookLayout {
    QString name;
    QByteArray bytes;
    QString sheetName;
    QList<ExpectedCell> cells = {};
    QStringList absent = {};            // references that hold no cell at all
    QMap<QString, double> widths = {};  // column letters to width
    QMap<int, double> heights = {};     // row number to height
    QStringList merged = {};
};

QList<WorkbookLayout> workbookLayouts();

// Row and column, from 0, of a reference such as "AB12".
std::pair<int, int> cellPosition(const QString &ref);

}  // namespace testsupport

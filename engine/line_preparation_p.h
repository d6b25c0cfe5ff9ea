#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace engine {

// The raw lines of an order cleaned and split into order lines: multi-line
// cells with several quantities split, bullets removed, dots repaired, lists
// («2 βότκα, 3 τζιν») split. Empty lines keep their place.
QStringList prepareLines(const QStringList &lines);

// A cell holding several lines splits into its lines that carry a unit, when
// there are at least two of them.
QStringList _splitCell(QStringView text);
// «2 βότκα, σε κιβώτια, 3 τζιν» becomes «2 βότκα, σε κιβώτια» and «3 τζιν».
QStringList _splitList(QStringView text);
// «3.Τεκίλα» → «3 Τεκίλα», «1..Τζιν» → «1 Τζιν», «ΑΒΣ.ΒΟΤΚΑ» → «ΑΒΣ ΒΟΤΚΑ»;
// addresses of mail and web are left alone.
QString _fixDots(QStringView text);

// Product line index → index of the quantity-only line written under it, from
// each line's isQtyOnly.
QHash<qsizetype, qsizetype> _qtyLinesMap(const std::vector<bool> &qtyOnly);

// The words that identify a product, in line order, without repeats.
QStringList meaningful(QStringView line);
// meaningful of a text that is already in its canon form.
QStringList meaningfulOfCanon(QStringView canonical);
// Whether a word of a canonical text is one that meaningful keeps.
bool isMeaningfulWord(QStringView canonicalWord);

const QRegularExpression &_listSep();
const QRegularExpression &_lead();
const QRegularExpression &_numDot();
const QRegularExpression &_wordDot();

}  // namespace engine

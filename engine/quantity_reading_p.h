#pragma once

#include "engine/quantity.h"

#include <QList>
#include <QString>

namespace engine {

// A quantity with the place where it stands in the text it was read from.
struct QuantityReading {
    QtyUnit quantity;
    // qline of the line with its pack descriptions and the name taken out:
    // what the positions count in.
    QString work;
    // The same with the sizes blanked out that were taken for the quantity
    // first: where the quantity was read.
    QString rest;
    // The quantity's number, and the whole quantity with its unit word;
    // numberStart is -1 when no number was read.
    qsizetype numberStart = -1;
    qsizetype numberEnd = -1;
    qsizetype start = -1;
    qsizetype end = -1;
    // isQtyOnly of the line.
    bool qtyOnly = false;

    bool hasNumber() const { return numberStart >= 0; }
};

// "ΚΙΒ" for a box word (lat form, optionally with a dot), else "ΤΕΜ".
QString _unitOf(const QString &word);

// No letter or digit stands before the position.
bool opensLine(QStringView work, qsizetype at);

// qtyUnit with its place. A size beside a pack word is the pack's, not the
// quantity, when the line holds another quantity:
//
//   «ΑΛΦΑ 330 κουτι 5κιβ»       5 ΚΙΒ      «330» is the can, «5κιβ» the boxes
//   «κουτί 330 ΜΥΘΟΣ 5 κιβ»     5 ΚΙΒ      the size after the pack word
//   «ΝΕΡΟ 1,5 φιάλη 6 κιβ»      6 ΚΙΒ      a size in litres
//   «COCA COLA 500 PET 4»       4          a bare number is another quantity
//   «HEINEKEN 330 can 5 cases»  5 ΚΙΒ      Latin words alike
//   «AMSTEL 500ML ΚΟΥΤΙ | 8»    8          a pack word after a size is no unit
//   «24 κουτιά ΑΛΦΑ 330»        24 ΚΙΒ     24 is no container size
//   «3 κουτια ΑΜΣΤΕΛ 500»       3 ΚΙΒ      «500» stands beside no pack word
//   «ΑΛΦΑ 330 κουτι»            330 ΚΙΒ    no other quantity: read as written
//   «1 φιάλη ΟΥΖΟ 700ML»        1 ΤΕΜ      «700ML» is a size, no quantity
//   «ΑΛΦΑ 330 φιάλη 2 κιβ»      2 ΚΙΒ      «2» has a unit of its own
QuantityReading readQuantity(QStringView line, QStringView name = {});

// The reading once the item is known: a number that is one of the item's
// volumes, and does not open the line, is its size, not the quantity, when the
// line holds another quantity:
//
//   «ΑΜΣΤΕΛ 500 3»       for AMSTEL 500ML: 3        for AMSTEL 330ML: 500
//   «ΑΜΣΤΕΛ 500 κιβ 3»   for AMSTEL 500ML: 3 ΚΙΒ
//   «NERO 1,5 6»         for ΝΕΡΟ 1.5L:    6
//   «1 ΟΥΖΟ 12 700»      for ΟΥΖΟ 12 1L:   1        the opening number stays
QuantityReading forVolumes(const QuantityReading &reading, const QList<double> &volumes);

// The line holds another quantity that would take the place of the reading's
// number, were that a size.
bool givesWay(const QuantityReading &reading);

// The numbers standing alone in a work text, in order, as the quantity reader
// sees them: not one directly before a size word («700 ml»).
struct LooseNumber {
    qsizetype start = 0;
    qsizetype end = 0;
    bool whole = false;
    double value = 0;
};
QList<LooseNumber> looseNumbers(const QString &work);

}  // namespace engine

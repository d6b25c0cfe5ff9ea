#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// A drinks catalog of Greek and Latin item names as an ERP export holds them
// (brand, kind, flavour, size, pack), the same for every run with one seed.
struct GeneratedItem {
    QString code;
    QString name;
    QString barcode;
    int perBox = 0;
};

QList<GeneratedItem> generateCatalog(int count, unsigned seed = 1);

// Order lines a customer might write for items of that catalog.
QStringList generateOrderLines(const QList<GeneratedItem> &items, int count, unsigned seed = 2);

// A realistic mailed order of 60 lines: greeting, a heading, item lines in Greek
// and Latin with quantities and product codes, a quantity on its own line, an
// address, a phone number, a total and a signature.
QStringList generateOrderMail(const QList<GeneratedItem> &items, unsigned seed = 3);

}  // namespace testsupport

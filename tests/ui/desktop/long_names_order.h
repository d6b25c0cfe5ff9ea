#pragma once

// An order as a wholesaler's own catalog gives it: item names of 40 and more
// characters that end in size, pack and material, pieces per box, a line the
// catalog lacks and a greeting, pasted as a text and so among the scans; the
// customer list beside the catalog.
#include "app/app_state.h"
#include "tests/support/coro.h"
#include "tests/support/xlsx_builder.h"

#include <QStringList>

namespace testsupport {

inline const QStringList &longItemNames()
{
    static const QStringList names{
        QStringLiteral("ΖΑΓΟΡΙ ΝΕΡΟ ΦΥΣΙΚΟ ΜΕΤΑΛΛΙΚΟ 500ML PET ΚΙΒΩΤΙΟ 24ΤΕΜ"),
        QStringLiteral("ΖΑΓΟΡΙ ΝΕΡΟ ΦΥΣΙΚΟ ΜΕΤΑΛΛΙΚΟ 1,5L PET ΚΙΒΩΤΙΟ 6ΤΕΜ"),
        QStringLiteral("ΛΟΥΞ ΠΟΡΤΟΚΑΛΑΔΑ ΜΕ ΑΝΘΡΑΚΙΚΟ 330ML ΚΟΥΤΙ ΚΙΒΩΤΙΟ 24ΤΕΜ"),
        QStringLiteral("ΛΟΥΞ ΛΕΜΟΝΑΔΑ ΧΩΡΙΣ ΑΝΘΡΑΚΙΚΟ 232ML ΓΥΑΛΙ ΚΙΒΩΤΙΟ 24ΤΕΜ"),
        QStringLiteral("ΟΥΖΟ ΠΛΩΜΑΡΙΟΥ ΑΠΟΣΤΑΓΜΑΤΩΝ ΔΙΠΛΗΣ ΑΠΟΣΤΑΞΗΣ 700ML ΓΥΑΛΙ"),
    };
    return names;
}

// Imports the catalog into the state (which leaves the demo) and stores the
// order as a pasted text; the id of its scan.
inline QString addLongNamesOrder(app::AppState &state)
{
    QList<QStringList> items{{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Τεμ/Κιβώτιο")}};
    for (qsizetype i = 0; i < longItemNames().size(); ++i)
        items << QStringList{QStringLiteral("ZG%1").arg(i + 1), longItemNames()[i], QStringLiteral("24")};
    runTask(state.importFile(app::ErpFile::items, QStringLiteral("είδη.xlsx"), XlsxBuilder().sheet(items).build()));
    const QList<QStringList> customers{
        {QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία"), QStringLiteral("Email"), QStringLiteral("ΑΦΜ")},
        {QStringLiteral("Π-100"), QStringLiteral("ΚΑΒΑ ΤΟ ΑΜΠΕΛΙ ΟΕ"), QStringLiteral("ampeli@example.gr"),
         QStringLiteral("099999999")}};
    runTask(state.importFile(app::ErpFile::customers, QStringLiteral("πελάτες.xlsx"),
                             XlsxBuilder().sheet(customers).build()));
    return runTask(state.addText(QStringLiteral("Καλημέρα σας,\n"
                                                "ZG1 4 κιβ\n"
                                                "ZG2 2 κιβ\n"
                                                "λουξ πορτοκαλαδα 330ml κουτι 3 κιβ\n"
                                                "λουξ λεμοναδα 232ml γυαλι 2 κιβ\n"
                                                "ZG5 6 τεμ\n"
                                                "μπυρα βεργινα 500ml 5 κιβ\n"
                                                "Ευχαριστώ")));
}

}  // namespace testsupport

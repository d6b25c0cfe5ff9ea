/*
 * Turns each fault into its finished Greek message and throws that message as a FormatError, so
 * that callers name a fault and leave the wording to one place.
 */
#include "engine/xlsx_errors_p.h"

#include "engine/format_error.h"

namespace engine {

QString xlsxFaultMessage(XlsxFault fault)
{
    switch (fault) {
    case XlsxFault::NotWorkbook:
        return QStringLiteral("Το αρχείο δεν είναι αρχείο Excel (.xlsx).");
    case XlsxFault::Encrypted:
        return QStringLiteral(
            "Το αρχείο Excel προστατεύεται με κωδικό. Αφαιρέστε τον κωδικό στο Excel και δοκιμάστε ξανά.");
    case XlsxFault::UnreadableMember:
        return QStringLiteral("Το αρχείο Excel είναι κατεστραμμένο: ένα μέρος του δεν αποσυμπιέζεται.");
    case XlsxFault::BadXml:
        return QStringLiteral("Το αρχείο Excel είναι κατεστραμμένο: περιέχει μη έγκυρο XML.");
    case XlsxFault::MissingString:
        return QStringLiteral("Το αρχείο Excel είναι κατεστραμμένο: ένα κελί δείχνει σε κείμενο που δεν υπάρχει.");
    case XlsxFault::OutsideSheet:
        return QStringLiteral("Το αρχείο Excel είναι κατεστραμμένο: ένα κελί είναι έξω από τα όρια του φύλλου.");
    case XlsxFault::TooLarge:
        return QStringLiteral("Το αρχείο Excel είναι πολύ μεγάλο για να διαβαστεί.");
    case XlsxFault::NoSheet:
        return QStringLiteral("Το αρχείο Excel δεν έχει φύλλο.");
    }
    // The switch has no default, so a compiler can warn when a new fault lacks a case. Each case
    // returns, and getting here with any other value is undefined behaviour in a release build.
    Q_UNREACHABLE();
}

void failXlsx(XlsxFault fault)
{
    throw FormatError(xlsxFaultMessage(fault));
}

}  // namespace engine

#pragma once

#include <QString>

namespace engine {

// Why a workbook cannot be read; every stage of the reader fails with one of these.
enum class XlsxFault {
    NotWorkbook,       // not a ZIP archive at all
    Encrypted,         // protected with a password: an encrypted container, not a ZIP archive
    UnreadableMember,  // a member that does not unpack (bad checksum, unknown method)
    BadXml,            // a part that is not well-formed XML
    MissingString,     // a shared-string cell whose index is not in the table
    OutsideSheet,      // a row or column beyond the limits of a worksheet
    TooLarge,          // more members, unpacked bytes or cells than we accept
    NoSheet,           // a workbook without any worksheet
};

QString xlsxFaultMessage(XlsxFault fault);

// Throws the FormatError of the fault.
[[noreturn]] void failXlsx(XlsxFault fault);

}  // namespace engine

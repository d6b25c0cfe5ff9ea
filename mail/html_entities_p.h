#pragma once

#include <QString>
#include <QStringView>

namespace mail {

// Named and numeric character references decoded as the HTML standard reads them
// in text (as Python's html.unescape does): C1 codes as Windows-1252, U+FFFD for
// zero, surrogates and values beyond U+10FFFF, legacy names without ";".
QString unescapeHtml(QStringView text);

}  // namespace mail

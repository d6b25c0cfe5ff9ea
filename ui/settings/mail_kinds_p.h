#pragma once

// The values of the setting mailKind that the settings screens choose between
// by name; the others are Microsoft 365.
#include <QString>

namespace ui {

inline const QString imapKind = QStringLiteral("imap");
inline const QString outlookKind = QStringLiteral("outlook");

}  // namespace ui

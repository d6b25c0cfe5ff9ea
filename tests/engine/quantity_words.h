#pragma once

// The unit words and the astral characters that the tests of quantities and of
// line classification read lines with, and how a failed quantity prints.
#include "engine/quantity.h"

#include <QString>
#include <ostream>

namespace engine {

inline void PrintTo(const QtyUnit &value, std::ostream *out)
{
    *out << "(«" << value.qty.toStdString() << "», «" << value.unit.toStdString() << "»)";
}

namespace testwords {

inline const QString boxes = QStringLiteral("ΚΙΒ");
inline const QString pieces = QStringLiteral("ΤΕΜ");
inline const QString astral = QString::fromUcs4(U"\U0001F37A");        // 🍺, not a letter
inline const QString astralLetter = QString::fromUcs4(U"\U0001D400");  // 𝐀, a capital letter

}  // namespace testwords
}  // namespace engine

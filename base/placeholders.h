#pragma once

#include <QString>
#include <QStringList>

namespace base {

// The text with every "{n}" (ASCII digits) replaced by the n-th value; a
// placeholder without a value stays as written. Messages are templates so that
// they can be translated before they are filled.
QString fillPlaceholders(const QString &text, const QStringList &values);

}  // namespace base

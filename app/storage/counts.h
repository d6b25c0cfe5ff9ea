#pragma once

// Counts in texts: the singular for one and the plural otherwise, in either
// display language, and the digits grouped by thousands as the language writes
// them. The Greek of each form is the key of its translation, as everywhere.
#include "app/storage/translation.h"

#include <QtGlobal>

namespace app::i18n {

// "20.000" in Greek, "20,000" in English; no grouping below 1,000.
QString countText(qint64 count);

// The template for one when the count is 1, else the one for many, translated
// and filled: {0} is the count as countText writes it, {1} onwards the values.
template <typename... Values>
QString trCount(qint64 count, const QString &one, const QString &many, const Values &...values)
{
    return fillPlaceholders(tr(count == 1 ? one : many), QStringList{countText(count), detail::valueText(values)...});
}

}  // namespace app::i18n

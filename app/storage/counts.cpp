/*
 * Writes a count with its digits grouped in threes, the sign set aside meanwhile.
 */
#include "app/storage/counts.h"

namespace app::i18n {

QString countText(qint64 count)
{
    const QString digits = QString::number(count < 0 ? -count : count);
    if (digits.size() <= 3)
        return QString::number(count);
    const QChar separator = language() == u"en" ? u',' : u'.';
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // For 20000 the separator goes in before i = 2, where three digits remain.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return count < 0 ? u'-' + grouped : grouped;
}

}  // namespace app::i18n

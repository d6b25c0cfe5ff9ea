/*
 * Walks from one "{" to the next, copying the text between and then adding either a value or the
 * brace itself. Inserted values are not scanned again, so a "{0}" inside a value stays.
 */
#include "base/placeholders.h"

namespace base {

QString fillPlaceholders(const QString &text, const QStringList &values)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'{', i);
        if (open < 0)
            break;
        result.append(QStringView(text).sliced(i, open - i));
        qsizetype end = open + 1;
        qsizetype index = 0;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
            // Any index past the list leaves the placeholder as written.
            if (index <= values.size())
                index = index * 10 + (text[end].unicode() - u'0');
            ++end;
        }
        const bool placeholder = end > open + 1 && end < text.size() && text[end] == u'}';
        if (placeholder && index < values.size()) {
            result.append(values[index]);
            i = end + 1;
        } else {
            // Only the brace is consumed, so "{{0}" with the value x gives "{x".
            result.append(u'{');
            i = open + 1;
        }
    }
    result.append(QStringView(text).sliced(i));
    return result;
}

}  // namespace base

/*
 * Builds a spreadsheet's file name in one pass: the customer name is filtered, trimmed, shortened
 * and trimmed again, then joined to the date.
 */
#include "app/orders/export_file_name.h"

#include "engine/white_space.h"
#include "platform/code_points.h"

namespace app {

namespace {

constexpr qsizetype maxCustomerCharacters = 60;

bool isRemoved(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || QStringView(u"\\/:*?\"<>|").contains(QChar(c));
}

// Without the removed characters and without halves of surrogate pairs.
QString kept(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A whole pair is copied at once; i++ steps over its second half, which would otherwise be
        // met alone.
        if (platform::surrogatePairAt(text, i))
            result.append(text.mid(i++, 2));
        else if (!text[i].isSurrogate() && !isRemoved(text[i].unicode()))
            result.append(text[i]);
    }
    return result;
}

}  // namespace

QString exportFileName(const QString &customer, const QDateTime &time)
{
    // Filtering comes first so that removed characters do not use up the 60. The cut can end on a
    // space, hence the second trim.
    QString name = engine::trimmed(platform::firstCodePoints(engine::trimmed(kept(customer)), maxCustomerCharacters));
    if (name.isEmpty())
        name = QStringLiteral("Άγνωστος πελάτης");
    return name + QStringLiteral(" - ") + time.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".xlsx");
}

}  // namespace app

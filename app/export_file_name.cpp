/*
 * Builds an export's file name from the customer's name and a date. Characters that a file name
 * cannot hold are dropped first, then the rest is shortened, so only characters that stay count
 * towards the limit.
 */
#include "app/export_file_name.h"

#include "engine/white_space.h"

namespace app {

namespace {

constexpr qsizetype maxCustomerCharacters = 60;

bool isRemoved(char16_t c)
{
    // Control characters, and those that Windows refuses in file names.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || QStringView(u"\\/:*?\"<>|").contains(QChar(c));
}

bool isPairAt(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

// Without the removed characters and without halves of surrogate pairs.
QString kept(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The extra increment steps over the second half of the pair, which would otherwise be met
        // again alone.
        if (isPairAt(text, i))
            result.append(text.mid(i++, 2));
        else if (!text[i].isSurrogate() && !isRemoved(text[i].unicode()))
            result.append(text[i]);
    }
    return result;
}

// Counted in characters, so a pair is kept or cut whole.
QString firstCharacters(const QString &text, qsizetype count)
{
    qsizetype end = 0;
    for (qsizetype n = 0; n < count && end < text.size(); ++n)
        end += isPairAt(text, end) ? 2 : 1;
    return text.left(end);
}

}  // namespace

QString exportFileName(const QString &customer, const QDateTime &time)
{
    // The inner trim keeps leading blanks from using up the limit; the outer one removes a blank
    // left at the end by the cut.
    QString name = engine::trimmed(firstCharacters(engine::trimmed(kept(customer)), maxCustomerCharacters));
    if (name.isEmpty())
        name = QStringLiteral("Άγνωστος πελάτης");
    return name + QStringLiteral(" - ") + time.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".xlsx");
}

}  // namespace app

/*
 * Makes file names from arbitrary text and joins names to folders. safeFileName repairs whatever
 * it gets and always returns a name, while pathInside changes nothing and refuses a name that
 * would leave the folder.
 */
#include "platform/file_names.h"

#include <QDir>

namespace platform {

namespace {

bool isReserved(char16_t c)
{
    return c < 0x20 || c == 0x7f || QStringView(u"<>:\"/\\|?*").contains(QChar(c));
}

// Windows reserves these names with any extension, and ignores trailing spaces
// before the extension.
bool isDeviceName(QStringView name)
{
    // Without a dot indexOf gives -1, and left(-1) is the whole name. "nul .txt" gives "nul " and,
    // once the space is gone, "nul".
    QStringView stem = name.left(name.indexOf(u'.'));
    while (stem.endsWith(u' '))
        stem.chop(1);
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                   QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(stem, Qt::CaseInsensitive))
        return true;
    // What remains are the numbered ports, three letters and one digit such as "COM1"; superscript
    // 1, 2 and 3 count as digits too.
    if (stem.size() != 4)
        return false;
    const QStringView kind = stem.left(3);
    const char16_t digit = stem[3].unicode();
    const bool numbered = (digit >= u'0' && digit <= u'9') || digit == u'¹' || digit == u'²' || digit == u'³';
    return numbered
           && (kind.compare(u"COM", Qt::CaseInsensitive) == 0 || kind.compare(u"LPT", Qt::CaseInsensitive) == 0);
}

}  // namespace

QString safeFileName(QStringView name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe.append(isReserved(c.unicode()) ? QChar(u'_') : c);
    // Trimming comes before both checks below: "..." becomes empty and then "_", and "CON."
    // becomes "CON" and then "_CON".
    while (safe.endsWith(u'.') || safe.endsWith(u' '))
        safe.chop(1);
    if (safe.isEmpty())
        return QStringLiteral("_");
    if (isDeviceName(safe))
        safe.prepend(u'_');
    return safe;
}

std::optional<QString> pathInside(const QString &folder, QStringView name)
{
    if (name.contains(u'/') || name.contains(u'\\'))
        return std::nullopt;
    const QString base = QDir::cleanPath(folder);
    // A root folder such as "/" already ends in a slash; a second one would make the prefix test
    // fail for every name.
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    // Cleaning resolves dots before the comparison: in "/a/b", the name ".." gives "/a", which
    // lacks the prefix "/a/b/". The size test catches an empty name in a root folder, where the
    // path equals the prefix.
    const QString path = QDir::cleanPath(prefix + name.toString());
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return std::nullopt;  // "", "." or ".."
    return path;
}

}  // namespace platform

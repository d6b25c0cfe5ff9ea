#include "engine/xlsx_values_p.h"

#include "engine/strict_number.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;

// Plain notation from the shortest round-trip digits and the decimal exponent
// of the first digit: ("12345", 4) gives "12345.0", ("15", -3) gives "0.0015".
// A large whole value so ends in zeros, not in its exact binary digits.
QString plainNotation(const QString &digits, int exponent)
{
    if (exponent < 0)
        return QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    const qsizetype whole = exponent + 1;
    const QString padded = digits.leftJustified(whole, u'0');
    const QString fraction = padded.mid(whole);
    return padded.left(whole) + u'.' + (fraction.isEmpty() ? QStringLiteral("0") : fraction);
}

// Whole values below 10^15 as integers; otherwise the shortest text that reads
// back as the same double, in plain notation from 10^-6 up to 10^21 and in
// exponent notation ("1.5e-07", "1e+21") outside that.
QString doubleText(double value)
{
    if (isWholeNumber(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    const double magnitude = std::fabs(value);
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const QString scientific = QString::fromLatin1(buffer, written.ptr - buffer);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (magnitude < 1e-6 || magnitude >= 1e21)
        return sign + scientific;
    const qsizetype e = scientific.indexOf(u'e');
    return sign + plainNotation(scientific.left(e).remove(u'.'), scientific.mid(e + 1).toInt());
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString timeText(qint64 hours, qint64 minutes, qint64 seconds)
{
    return twoDigits(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds);
}

// A whole number past 64 bits as its own digits, sign kept, leading zeros and
// «+» dropped: as a double it would lose them.
std::optional<QString> wholeDigits(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    QStringView digits = text.startsWith(u'-') || text.startsWith(u'+') ? text.mid(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    return (negative ? QStringLiteral("-") : QString()) + digits.toString();
}

}  // namespace

std::optional<qint64> _integer(QStringView text)
{
    if (text.contains(u'.') || text.contains(u'e') || text.contains(u'E') || !parseStrictNumber(text))
        return std::nullopt;
    // Now only a sign and ASCII digits are left; read them exactly, not as a double.
    const QByteArray ascii = (text.startsWith(u'+') ? text.mid(1) : text).toLatin1();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (error != std::errc() || end != ascii.constData() + ascii.size())
        return std::nullopt;
    return value;
}

QString _number(const QString &value)
{
    if (const auto whole = _integer(value))
        return QString::number(*whole);
    if (const auto digits = wholeDigits(value))
        return *digits;
    const auto number = parseStrictNumber(value);
    return number ? doubleText(*number) : value;
}

QString _date(const QString &value, bool date1904)
{
    const auto number = parseStrictNumber(value);
    if (!number)
        return value;
    const double days = *number;
    if (!date1904 && days >= 0 && days < 1) {
        const qint64 seconds = std::llround(days * 86400);
        return timeText(seconds / 3600, seconds % 3600 / 60, seconds % 60);
    }
    // Far beyond the years 1 to 9999 (also before the milliseconds could overflow).
    if (std::fabs(days) > 4e6)
        return _number(value);
    const qint64 ms = std::llround(days * double(kMsPerDay));
    // Days rounded down, so that a negative value keeps a time of day from 00:00.
    const qint64 wholeDays = ms / kMsPerDay - (ms % kMsPerDay < 0 ? 1 : 0);
    const qint64 msOfDay = ms - wholeDays * kMsPerDay;
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const QDate date = epoch.addDays(wholeDays);
    if (date.year() < 1 || date.year() > 9999)
        return _number(value);
    const qint64 seconds = msOfDay / 1000;
    return QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-' + twoDigits(date.day()) + u' '
           + timeText(seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

}  // namespace engine

/*
 * Finds the delivery day that a message asks for and formats such days for display and for order
 * files. Each line is tried in turn, and within a line the relative words come first, then a date
 * after a cue word, then a weekday name. All of them count from one base date, the day of receipt
 * in the clock's time zone. A reading that is ambiguous or too far off counts as none, so the
 * search goes on.
 */
#include "app/orders/delivery_date.h"

#include "app/storage/translation.h"

#include "engine/expressions.h"
#include "engine/text_keys.h"

#include <QRegularExpression>

#include <array>
#include <set>

namespace app {

namespace {

// A stated date further ahead than this is not a delivery wish; one further
// back without a year is read as next year's.
constexpr int windowDays = 60;

struct WeekdayName {
    const char16_t *word;
    int day;  // Monday 1 .. Sunday 7
};

// No English Sunday, on purpose.
constexpr std::array<WeekdayName, 20> weekdayNames{{
    {u"ΔΕΥΤΕΡΑ", 1},  {u"ΔΕΥΤΕΡΑΣ", 1},  {u"ΤΡΙΤΗ", 2},    {u"ΤΡΙΤΗΣ", 2},    {u"ΤΕΤΑΡΤΗ", 3},
    {u"ΤΕΤΑΡΤΗΣ", 3}, {u"ΠΕΜΠΤΗ", 4},    {u"ΠΕΜΠΤΗΣ", 4},  {u"ΠΑΡΑΣΚΕΥΗ", 5}, {u"ΠΑΡΑΣΚΕΥΗΣ", 5},
    {u"ΣΑΒΒΑΤΟ", 6},  {u"ΣΑΒΒΑΤΟΥ", 6},  {u"ΚΥΡΙΑΚΗ", 7},  {u"ΚΥΡΙΑΚΗΣ", 7},  {u"MONDAY", 1},
    {u"TUESDAY", 2},  {u"WEDNESDAY", 3}, {u"THURSDAY", 4}, {u"FRIDAY", 5},    {u"SATURDAY", 6},
}};

constexpr std::array<const char16_t *, 7> shownWeekdays{u"Δευτέρα",   u"Τρίτη",   u"Τετάρτη", u"Πέμπτη",
                                                        u"Παρασκευή", u"Σάββατο", u"Κυριακή"};

// Needs a valid date: an invalid one has day of week 0, which would index before the array.
QString greekWeekday(QDate date)
{
    return QString::fromUtf16(shownWeekdays[date.dayOfWeek() - 1]);
}

// Captures day, month and an optional year after a cue word: "ΠΑΡΑΔΟΣΗ ΤΗΝ 5/6" gives 5 and 6. A
// date without a cue word does not match. The words are in capitals without accents, so the text
// must come from plainUpper.
const QRegularExpression &cue()
{
    static const QRegularExpression expression = engine::re(QStringLiteral(
        R"((?:ΓΙΑ|ΠΑΡΑΔΟΣΗΣ|ΠΑΡΑΔΟΣΗ|ΕΩΣ|ΜΕΧΡΙ|ΑΠΟΣΤΟΛΗ|DELIVERY|DELIVER|BY)\s*[:\-]?\s*(?:ΤΗΝ|ΤΗ|ΤΙΣ|ON)?\s*)"
        R"((\d{1,2})\s*[/.\-]\s*(\d{1,2})(?:\s*[/.\-]\s*(\d{2,4}))?)"));
    return expression;
}

// Also matches a bare range such as "8-14" or "08:00-16:00", because a weekday beside hours tells
// when a shop is open, not when to deliver.
const QRegularExpression &openingHours()
{
    static const QRegularExpression expression =
        engine::re(QStringLiteral(R"(ΩΡΑΡΙΟ|HOURS|\d{1,2}(?:[:.]\d{2})?\s*[-–]\s*\d{1,2}(?:[:.]\d{2})?)"));
    return expression;
}

// Day 31 of a 30-day month is the 1st of the next: QDate itself refuses such a date.
QDate runOnDate(int year, int month, int day)
{
    return QDate(year, month, 1).addDays(day - 1);
}

// Both ends count: the base date itself and the day 60 days later are accepted.
bool withinWindow(QDate base, QDate date)
{
    const qint64 ahead = base.daysTo(date);
    return ahead >= 0 && ahead <= windowDays;
}

std::optional<QDate> cueDate(const QString &upper, QDate base)
{
    const QRegularExpressionMatch match = cue().match(upper);
    if (!match.hasMatch())
        return std::nullopt;
    const int day = match.capturedView(1).toInt();
    const int month = match.capturedView(2).toInt();
    const bool yearWritten = match.hasCaptured(3);
    int year = yearWritten ? match.capturedView(3).toInt() : base.year();
    // A short year is taken in this century: 25 becomes 2025.
    if (year < 100)
        year += 2000;
    // Must precede runOnDate, which would carry a day such as 45 into the next month.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    QDate date = runOnDate(year, month, day);
    // On 20/12/2025 "5/1" is first read as 5/1/2025, 349 days back, and so becomes 5/1/2026, 16
    // days ahead. A date only a few days back keeps its year and is refused below.
    if (!yearWritten && base.daysTo(date) < -windowDays)
        date = runOnDate(year + 1, month, day);
    if (!withinWindow(base, date))
        return std::nullopt;
    return date;
}

std::optional<QDate> weekdayDate(const QString &words, const QString &upper, QDate base)
{
    // Holds day numbers, not words, so a weekday named in both Greek and English still counts as
    // one.
    std::set<int> named;
    for (const WeekdayName &name : weekdayNames) {
        if (words.contains(u' ' + QString::fromUtf16(name.word) + u' '))
            named.insert(name.day);
    }
    if (named.size() != 1 || openingHours().match(upper).hasMatch())
        return std::nullopt;
    // Adding 7 keeps the remainder from going negative: from Friday (5) to Monday (1) it is (1 - 5
    // + 7) % 7 = 3 days. The base's own weekday gives 0 and means a week later.
    int ahead = (*named.begin() - base.dayOfWeek() + 7) % 7;
    if (ahead == 0)
        ahead = 7;
    return base.addDays(ahead);
}

std::optional<QDate> lineDate(const QString &line, QDate base)
{
    const QString upper = engine::plainUpper(line);
    // The outer spaces let the first and last word match the searches for whole words, which also
    // keep "ΑΥΡΙΟ" from being found inside "ΜΕΘΑΥΡΙΟ".
    const QString words = u' ' + engine::norm(line) + u' ';
    if (words.contains(QStringLiteral(" ΜΕΘΑΥΡΙΟ ")))
        return base.addDays(2);
    if (words.contains(QStringLiteral(" ΑΥΡΙΟ ")) || words.contains(QStringLiteral(" TOMORROW ")))
        return base.addDays(1);
    // A cue date that is refused does not end the search: a weekday in the same line may still
    // give the day.
    if (const std::optional<QDate> date = cueDate(upper, base))
        return date;
    return weekdayDate(words, upper, base);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::optional<DeliveryDate> deliveryDate(const QStringList &lines, const QDateTime &received,
                                         const platform::Clock &clock)
{
    // The zone decides the day: 22:30 UTC on 4 June is already 5 June at UTC+3, and "tomorrow"
    // moves with it.
    const QDate base = received.toTimeZone(clock.timeZone()).date();
    for (const QString &line : lines) {
        if (const std::optional<QDate> date = lineDate(line, base))
            return DeliveryDate{*date, line.trimmed()};
    }
    return std::nullopt;
}

QString weekdayName(QDate date)
{
    return i18n::tr(greekWeekday(date));
}

QString deliveryText(QDate date)
{
    // Returns before greekWeekday, which cannot take an invalid date.
    if (!date.isValid())
        return {};
    return greekWeekday(date) + u' ' + twoDigits(date.day()) + u'/' + twoDigits(date.month());
}

QString deliveryDmy(QDate date)
{
    if (!date.isValid())
        return {};
    return twoDigits(date.day()) + u'/' + twoDigits(date.month()) + u'/' + QString::number(date.year());
}

}  // namespace app

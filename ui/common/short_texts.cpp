/*
 * Turns times and numbers into short display texts. Numbers are first written with a decimal
 * point, and withDecimalComma then trims them and puts in the comma.
 */
#include "ui/common/short_texts.h"

#include "app/storage/counts.h"
#include "app/storage/translation.h"

#include <QLocale>

#include <cmath>

namespace ui {

namespace {

QString withDecimalComma(QString text)
{
    // Only zeros after a point may go, or "100" would become "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative such as -0.001 rounds to "-0.00", is trimmed to "-0" and ends as "0".
    if (text == u"-0")
        return QStringLiteral("0");
    return text.replace(u'.', u',');
}

}  // namespace

QString timeAgo(const QDateTime &time, const platform::Clock &clock)
{
    // Whole minutes: 59 seconds give 0, and a time still ahead also counts as now.
    const qint64 minutes = time.secsTo(clock.now()) / 60;
    if (minutes < 1)
        return app::i18n::tr(QStringLiteral("τώρα"));
    if (minutes < 60)
        return QString::number(minutes) + QChar(0x2032);
    return hhmm(time);
}

QString hhmm(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString fmt(std::optional<double> number)
{
    if (!number || !std::isfinite(*number))
        return QStringLiteral("?");
    if (*number == std::round(*number))
        return withDecimalComma(QString::number(*number, 'f', 0));
    return withDecimalComma(QString::number(std::round(*number * 100) / 100, 'f', 2));
}

QString quantityNumber(double number)
{
    if (!std::isfinite(number))
        return QStringLiteral("?");
    if (number == std::round(number))
        return withDecimalComma(QString::number(number, 'f', 0));
    // Unlike fmt this does not round to two decimals: 0.125 gives "0,125" here and "0,13" there.
    return withDecimalComma(QLocale::c().toString(number, 'f', QLocale::FloatingPointShortest));
}

QString rowsToCheckText(int count)
{
    return app::i18n::trCount(count, QStringLiteral("{0} θέλει έλεγχο"), QStringLiteral("{0} θέλουν έλεγχο"));
}

}  // namespace ui

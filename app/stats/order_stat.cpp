/*
 * Condenses an order's rows into a statistics record and carries that record to JSON and back.
 * OrderStat::of sorts the rows into three counters and keeps those with a code as items. Reading
 * accepts missing counts and items, but a count or quantity of the wrong type or range throws the
 * internal Unreadable, which fromJson turns into no record at all. The time is written as local
 * time without a zone, which is how parseTime takes a text that names none.
 */
#include "app/stats/order_stat.h"

#include "engine/expressions.h"
#include "engine/strict_number.h"
#include "engine/white_space.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <utility>

namespace app {

namespace {

using platform::Json;

// A field of the wrong type or out of range: the record is not usable.
struct Unreadable {};

// Rows set by a person or a tool rather than found by the engine.
bool setByHand(const QString &how)
{
    static const QStringList hows{engine::how::manual, engine::how::correction, engine::how::assistant,
                                  engine::how::repeat};
    return hows.contains(how);
}

// The fraction flag, not the value, decides whether the quantity is held as a double or as a whole
// number.
StatQuantity quantityOf(const engine::Number &number)
{
    if (number.fraction)
        return number.value;
    return qint64(number.value);
}

std::optional<engine::Number> writtenNumber(const QString &written)
{
    return engine::parseDecimalNumber(engine::trimmed(written));
}

// The row's pieces, else its written quantity read as a number, else 0; none
// for boxes without pieces per box, as the ERP workbooks leave their pieces out.
std::optional<StatQuantity> quantityOf(const engine::Row &row)
{
    if (row.pieces)
        return quantityOf(engine::Number::of(*row.pieces));
    const std::optional<engine::Number> written = writtenNumber(row.qty);
    // Tested before the unit, so a quantity that is no number gives 0 even for boxes.
    if (!written)
        return qint64(0);
    if (row.unit == engine::unitBoxes)
        return std::nullopt;
    return quantityOf(*written);
}

// Null stands for an unknown piece count and comes back as none in quantityFrom, so it does not
// turn into 0.
Json quantityJson(const std::optional<StatQuantity> &quantity)
{
    if (!quantity)
        return nullptr;
    return std::visit([](auto value) { return Json(value); }, *quantity);
}

std::string utf8(const QString &text)
{
    return platform::toUtf8(text);
}

QString textOf(const Json &value)
{
    return platform::textForm(value);
}

// A count, truncated to a whole number; 0 when missing or null.
int countAt(const Json &record, const char *key)
{
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return 0;
    if (!found->is_number())
        throw Unreadable();
    // Exact for every whole number in range; larger ones stay larger as doubles.
    const double value = std::trunc(found->get<double>());
    // Written as a negated range test so that NaN, which fails each comparison, is refused too.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        throw Unreadable();
    return int(value);
}

std::optional<StatQuantity> quantityFrom(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    // Unsigned values also pass the integer test below, where one above the signed maximum would
    // turn negative.
    if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        throw Unreadable();
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return value.get<double>();
    throw Unreadable();
}

// A missing or null list means no items, and another type refuses the whole record. An entry that
// is no array or has fewer than three elements is skipped alone; one with three or four has no
// quantity text or unit.
QList<StatItem> itemsAt(const Json &record)
{
    QList<StatItem> items;
    const auto found = record.find("i");
    if (found == record.end() || found->is_null())
        return items;
    if (!found->is_array())
        throw Unreadable();
    for (const Json &entry : *found) {
        if (!entry.is_array() || entry.size() < 3)
            continue;
        StatItem item{textOf(entry[0]), textOf(entry[1]), {}, {}, quantityFrom(entry[2])};
        if (entry.size() >= 5) {
            item.qtyText = textOf(entry[3]);
            item.unit = textOf(entry[4]);
        }
        items.append(std::move(item));
    }
    return items;
}

// A missing or unreadable delivery date costs only the date, not the record.
std::optional<QDate> deliveryAt(const Json &record)
{
    const auto found = record.find("dl");
    if (found == record.end() || !found->is_string())
        return std::nullopt;
    // The date is the local one: 2024-03-01T23:30Z gives 2 March in a zone two hours ahead.
    const std::optional<QDateTime> moment = parseTime(textOf(*found));
    return moment ? std::optional<QDate>(moment->date()) : std::nullopt;
}

}  // namespace

std::optional<QDateTime> parseTime(const QString &text)
{
    // Groups 1 to 3 are the date, 4 to 7 the time, 8 the Z, and 9 to 11 the sign, hours and
    // minutes of an offset. A zone is accepted only after a time.
    static const QRegularExpression iso =
        engine::reFull(QStringLiteral("(\\d{4})-?(\\d\\d)-?(\\d\\d)"
                                      "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                                      "(?:([zZ])|([+-])(\\d\\d)(?::?(\\d\\d))?)?)?"));
    const QRegularExpressionMatch match = iso.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // A group that is absent reads as 0, so a date alone means midnight.
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // The digits are a decimal fraction, so they are padded on the right: .5 is 500 ms. Further
    // digits are cut, not rounded: .1239 is 123 ms.
    const int millis = match.capturedView(7).left(3).toString().leftJustified(3, u'0').toInt();
    const QTime time(number(4), number(5), number(6), millis);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime moment(date, time);
    if (match.hasCaptured(8)) {
        moment = QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    } else if (match.hasCaptured(9)) {
        // The sign covers hours and minutes together: -05:30 gives -(18000 + 1800) = -19800
        // seconds.
        const int offset = (number(10) * 3600 + number(11) * 60) * (match.capturedView(9) == u"-" ? -1 : 1);
        moment = QDateTime(date, time, QTimeZone(offset)).toLocalTime();
    }
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

OrderStat OrderStat::of(QString id, QDateTime time, QString customer, QString customerCode, QString rep, QString source,
                        QString via, const QList<engine::Row> &rows, std::optional<QDate> delivery)
{
    OrderStat stat;
    stat.id = std::move(id);
    stat.time = std::move(time);
    stat.customer = std::move(customer);
    stat.customerCode = std::move(customerCode);
    stat.rep = std::move(rep);
    stat.source = std::move(source);
    stat.via = std::move(via);
    // Counts all rows, including those without a code, so it can exceed the number of items. It
    // equals the sum of the three counters below.
    stat.lines = int(rows.size());
    stat.delivery = delivery;
    for (const engine::Row &row : rows) {
        // Asked before the score, so a row set by hand with a low score counts as fixed and not as
        // unsure.
        if (setByHand(row.how))
            ++stat.fixed;
        else if (row.score < engine::sureScore)
            ++stat.unsure;
        else
            ++stat.autoLines;
        if (!row.code.isEmpty())
            stat.items.append({row.code, row.name, row.qty, row.unit, quantityOf(row)});
    }
    return stat;
}

platform::Json OrderStat::toJson() const
{
    // The five elements stand in the order in which itemsAt reads them by position; a change here
    // needs the same change there.
    Json itemList = Json::array();
    for (const StatItem &item : items)
        itemList.push_back(Json::array(
            {utf8(item.code), utf8(item.name), quantityJson(item.qty), utf8(item.qtyText), utf8(item.unit)}));
    Json record{{"id", utf8(id)},      {"t", utf8(recordTimeText(time))},
                {"c", utf8(customer)}, {"cc", utf8(customerCode)},
                {"r", utf8(rep)},      {"s", utf8(source)},
                {"v", utf8(via)},      {"n", lines},
                {"a", autoLines},      {"f", fixed},
                {"u", unsure},         {"i", std::move(itemList)}};
    // Left out when there is no delivery date, which deliveryAt reads as none.
    if (delivery)
        record["dl"] = utf8(delivery->toString(QStringLiteral("yyyy-MM-dd")));
    return record;
}

std::optional<OrderStat> OrderStat::fromJson(const platform::Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    // A record without a readable time is refused before its other fields are looked at.
    const auto time = value.find("t");
    if (time == value.end() || !time->is_string())
        return std::nullopt;
    const std::optional<QDateTime> moment = parseTime(textOf(*time));
    if (!moment)
        return std::nullopt;
    try {
        // The values go by position, so their order must follow that of the fields.
        OrderStat stat{statIdOf(value),
                       *moment,
                       platform::textAt(value, "c"),
                       platform::textAt(value, "cc"),
                       platform::textAt(value, "r"),
                       platform::textAt(value, "s"),
                       platform::textAt(value, "v"),
                       countAt(value, "n"),
                       countAt(value, "a"),
                       countAt(value, "f"),
                       countAt(value, "u"),
                       itemsAt(value),
                       deliveryAt(value)};
        return stat;
    } catch (const Unreadable &) {
        return std::nullopt;
    }
}

std::optional<double> StatItem::unsizedBoxes() const
{
    // A known piece count, even 0, gives none. A line of 3 boxes without one gives 3.0.
    if (qty || unit != engine::unitBoxes)
        return std::nullopt;
    const std::optional<engine::Number> boxes = writtenNumber(qtyText);
    return boxes ? std::optional<double>(boxes->value) : std::nullopt;
}

QString recordTimeText(const QDateTime &time)
{
    // Read back in another time zone, the text gives the same clock reading but another moment.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString quantityText(const StatQuantity &quantity)
{
    if (const qint64 *whole = std::get_if<qint64>(&quantity))
        return QString::number(*whole);
    // Plain notation without an exponent, with the fewest digits that read back as the same
    // double: 0.5 stays 0.5.
    return QString::number(std::get<double>(quantity), 'f', QLocale::FloatingPointShortest);
}

// Records without an id share the text null, so it does not tell them apart.
QString statIdOf(const platform::Json &record)
{
    const auto id = record.find("id");
    return id == record.end() ? QStringLiteral("null") : textOf(*id);
}

QString orderSource(const QString &id)
{
    // An id without the prefix counts as mail. Among scans the ending decides, compared with its
    // case, and an ending not named below counts as a photo.
    if (!id.startsWith(u"scan:"))
        return QStringLiteral("Email");
    if (id.endsWith(u".voice"))
        return QStringLiteral("Φωνή");
    if (id.endsWith(u".msg"))
        return QStringLiteral("Viber / μήνυμα");
    if (id.endsWith(u".pdf"))
        return QStringLiteral("Σαρωμένο PDF");
    return QStringLiteral("Φωτογραφία");
}

QString repFromBody(const QString &text)
{
    // The phrase must fill its line apart from white space at the ends. The first line that
    // matches wins, and without one the result is empty.
    static const QRegularExpression line = engine::reFull(QStringLiteral("\\s*Παραγγελία από (.+?)\\s*"));
    // A CRLF is split twice, which leaves an empty piece that matches nothing.
    static const QRegularExpression lineBreak = engine::compileDirect(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    for (const QString &candidate : text.split(lineBreak)) {
        const QRegularExpressionMatch match = line.match(candidate);
        if (match.hasMatch())
            return engine::trimmed(match.capturedView(1));
    }
    return {};
}

}  // namespace app

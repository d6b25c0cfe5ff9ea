/*
 * Checks how the rows of an order become a statistics record, and how that record goes out to JSON
 * and comes back. OrderStat::of counts engine rows and takes items from them, toJson writes the
 * record, and fromJson reads it or gives an empty optional when the record is unusable. Expected
 * JSON is spelled out as literal text, so a change to the stored form fails here even when writer
 * and reader still agree with each other. The last two tests cover helpers that work on an order's
 * id and body text alone. The tests share just the row builder, the parser and a constant time, so
 * they can run in any order.
 */
#include "app/stats/order_stat.h"

#include "tests/support/qt_printers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using app::OrderStat;
using app::StatItem;
using app::StatQuantity;
using platform::Json;

namespace {

engine::Row row(QString code, QString qty, QString how, int score, std::optional<double> pieces = {})
{
    // The name is built from made.code because the parameter has already been moved from. A row
    // without a code gets no name either, which is how the tests express a line that was not
    // matched to an article.
    engine::Row made;
    made.code = std::move(code);
    made.name = made.code.isEmpty() ? QString() : QStringLiteral("Είδος ") + made.code;
    made.qty = std::move(qty);
    made.unit = QStringLiteral("ΤΕΜ");
    made.how = std::move(how);
    made.score = score;
    made.pieces = pieces;
    return made;
}

// The 42 milliseconds are there to show up in the JSON as ".042"; a whole second would not reveal
// a writer that drops or fails to pad them.
const QDateTime someTime(QDate(2025, 3, 9), QTime(14, 5, 7, 42));

Json parsed(const char *text)
{
    return Json::parse(text);
}

}  // namespace

TEST(OrderStat, OfCountsRowsByHowTheyWereFoundAndTakesAnItemPerCodedRow)
{
    const QList<engine::Row> rows{
        row(QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("κωδικός"), 100),
        row(QStringLiteral("A2"), QStringLiteral("1"), QStringLiteral("περιγραφή"), 90),
        row(QStringLiteral("A3"), QStringLiteral("1"), QStringLiteral("περιγραφή"), 89),
        row(QStringLiteral("A4"), QStringLiteral("1"), QStringLiteral("χειροκίνητα"), 40),
        row(QStringLiteral("A5"), QStringLiteral("1"), QStringLiteral("διόρθωση"), 100),
        row({}, QStringLiteral("3"), QStringLiteral("βοηθός"), 0),
        row(QStringLiteral("A7"), QStringLiteral("1"), QStringLiteral("επανάληψη"), 100),
        row({}, QStringLiteral("5"), {}, 0),
    };
    // The sums work out with A1 and the description row at 90 as automatic, the row at 89 and the
    // one without any "how" as unsure, and the other four as fixed. The scores 90 and 89 are
    // neighbours on purpose: moving the threshold by one changes two of the counts.
    const OrderStat stat = OrderStat::of(QStringLiteral("scan:a.jpg"), someTime, QStringLiteral("Κάβα"),
                                         QStringLiteral("30.01"), QStringLiteral("Μαρία"), QStringLiteral("Φωτογραφία"),
                                         QStringLiteral("export"), rows, QDate(2025, 3, 11));
    EXPECT_EQ(stat.lines, 8);
    EXPECT_EQ(stat.autoLines, 2);
    EXPECT_EQ(stat.fixed, 4);
    EXPECT_EQ(stat.unsure, 2);
    // The three counts split the lines without overlap or remainder: 8 = 2 + 4 + 2.
    EXPECT_EQ(stat.lines, stat.autoLines + stat.fixed + stat.unsure);
    QStringList codes;
    // Two of the eight rows have no code, so they are counted as lines but leave no item; the six
    // others keep their order.
    for (const StatItem &item : stat.items)
        codes.append(item.code);
    EXPECT_EQ(codes, (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                                  QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A7")}));

    // With no coded row at all the lines still count, and "i" is written as an empty array rather
    // than left out.
    const OrderStat codeless =
        OrderStat::of(QStringLiteral("m:1"), someTime, {}, {}, {}, QStringLiteral("Email"), QStringLiteral("sent"),
                      {row({}, QStringLiteral("1"), {}, 0), row({}, QStringLiteral("2"), {}, 0)}, std::nullopt);
    EXPECT_EQ(codeless.lines, 2);
    EXPECT_EQ(codeless.toJson()["i"], Json::array());
}

TEST(OrderStat, ItemQuantityIsThePiecesElseTheWrittenNumberKeepingWholeAndFractionalApart)
{
    struct Case {
        const char *written;
        std::optional<double> pieces;
        const char *json;  // the quantity as written into the file
    };
    // Given pieces win over the written number, so "2" with 24.0 pieces is 24. Otherwise the text
    // is trimmed and a comma is read as the decimal point. Text that is not wholly a finite
    // number, such as "12 τεμ", "inf" or the overflowing "1e400", gives 0. Twenty nines do not fit
    // a 64-bit integer and stay floating point, hence 1e+20.
    const Case cases[] = {
        {"2", 24.0, "24"},  {"2", 2.5, "2.5"},  {"  2,5 ", {}, "2.5"}, {"3", {}, "3"},
        {"-4", {}, "-4"},   {"2.0", {}, "2.0"}, {"τρία", {}, "0"},     {"", {}, "0"},
        {"1e400", {}, "0"}, {"inf", {}, "0"},   {"12 τεμ", {}, "0"},   {"99999999999999999999", {}, "1e+20"},
    };
    for (const Case &c : cases) {
        const OrderStat stat =
            OrderStat::of(QStringLiteral("x"), someTime, {}, {}, {}, {}, {},
                          {row(QStringLiteral("C"), QString::fromUtf8(c.written), {}, 100, c.pieces)}, {});
        ASSERT_EQ(stat.items.size(), 1);
        // The written text is kept as it came, spaces and comma included, even where the quantity
        // falls back to 0.
        EXPECT_EQ(stat.items[0].qtyText, QString::fromUtf8(c.written));
        // Comparing the dumped text tells 24 from 24.0, which a numeric comparison would treat as
        // equal.
        EXPECT_EQ(stat.toJson()["i"][0][2].dump(), c.json) << c.written;
    }
}

// As the ERP workbooks do, a line of boxes without pieces per box leaves its
// pieces out (null) instead of recording its boxes as pieces; records written
// before, with the number there, read as they always did.
TEST(OrderStat, ABoxLineWithoutPiecesPerBoxKeepsItsBoxesApartFromPieces)
{
    engine::Row boxes = row(QStringLiteral("C"), QStringLiteral("21"), {}, 100);
    boxes.unit = engine::unitBoxes;
    // The same 21 boxes, now with a known size: 126 pieces are 21 boxes of 6.
    engine::Row sized = boxes;
    sized.pieces = 126.0;
    const OrderStat stat =
        OrderStat::of(QStringLiteral("x"), someTime, {}, {}, {}, {}, {}, {boxes, sized}, std::nullopt);
    EXPECT_EQ(stat.toJson()["i"][0], parsed(R"(["C","Είδος C",null,"21","ΚΙΒ"])"));
    EXPECT_EQ(stat.toJson()["i"][1][2], 126);
    const std::optional<OrderStat> back = OrderStat::fromJson(stat.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, stat);
    // The missing quantity has to survive the round trip as missing. The 21 boxes are then
    // recovered from the written text and the unit, while the second item has its pieces and so
    // reports no unsized boxes.
    EXPECT_FALSE(back->items[0].qty);
    EXPECT_EQ(back->items[0].unsizedBoxes(), 21);
    EXPECT_EQ(back->items[1].unsizedBoxes(), std::nullopt);

    const std::optional<OrderStat> older =
        OrderStat::fromJson(parsed(R"({"id":"1","t":"2025-03-09T10:00:00","i":[["C","Είδος C",21,"21","ΚΙΒ"]]})"));
    ASSERT_TRUE(older);
    EXPECT_EQ(older->items[0].qty, StatQuantity(qint64(21)));
}

TEST(OrderStat, WritesTheKeysInOrderWithTheItemsQuantityThirdAndDeliveryOnlyWhenSet)
{
    const QList<engine::Row> rows{row(QStringLiteral("D1"), QStringLiteral("2"), QStringLiteral("κωδικός"), 100)};
    const OrderStat stat = OrderStat::of(QStringLiteral("17"), someTime, QStringLiteral("Κάβα"),
                                         QStringLiteral("30.01"), QStringLiteral("Μαρία"), QStringLiteral("Email"),
                                         QStringLiteral("sent"), rows, QDate(2025, 3, 10));
    // Compared as text, so the order of the keys counts too. The quantity stands third in the
    // item, before its written form and unit, and the readers elsewhere in these tests rely on
    // that position.
    EXPECT_EQ(stat.toJson().dump(),
              R"({"id":"17","t":"2025-03-09T14:05:07.042","c":"Κάβα","cc":"30.01","r":"Μαρία","s":"Email",)"
              R"("v":"sent","n":1,"a":1,"f":0,"u":0,"i":[["D1","Είδος D1",2,"2","ΤΕΜ"]],"dl":"2025-03-10"})");

    // Without a delivery date the key is absent, not null, and reading such a record gives back an
    // equal one.
    OrderStat undated = stat;
    undated.delivery.reset();
    EXPECT_FALSE(undated.toJson().contains("dl"));
    const std::optional<OrderStat> back = OrderStat::fromJson(undated.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, undated);
    EXPECT_EQ(OrderStat::fromJson(stat.toJson()), stat);
}

TEST(OrderStat, ReadsWhatItCanAndRefusesRecordsWithoutTimeOrWithFieldsOfTheWrongType)
{
    struct Case {
        const char *json;
        bool usable;
    };
    // One unusable field refuses the whole record. Counts must be JSON numbers within int:
    // 2147483648 is one above the largest int and is refused, not wrapped or clamped. Impossible
    // dates and hours are refused as well, not rolled over to the next day. A null list or count
    // passes as if it were absent, and a date without a time is enough.
    const Case cases[] = {
        {R"({"id":"1","t":"2025-03-09T14:05:07.042"})", true},
        {R"({"id":"1"})", false},
        {R"({"id":"1","t":"gestern"})", false},
        {R"({"id":"1","t":20250309})", false},
        {R"({"id":"1","t":"2025-02-30T10:00:00"})", false},
        {R"({"id":"1","t":"2025-03-09T25:00:00"})", false},
        {R"({"id":"1","t":"2025-03-09","n":"3"})", false},
        {R"({"id":"1","t":"2025-03-09","a":true})", false},
        {R"({"id":"1","t":"2025-03-09","f":1e10})", false},
        {R"({"id":"1","t":"2025-03-09","u":2147483648})", false},
        {R"({"id":"1","t":"2025-03-09","n":18446744073709551615})", false},
        {R"({"id":"1","t":"2025-03-09","i":{}})", false},
        {R"({"id":"1","t":"2025-03-09","i":[["A","B","2"]]})", false},
        {R"({"id":"1","t":"2025-03-09","i":[["A","B",18446744073709551615]]})", false},
        {R"({"id":"1","t":"2025-03-09","i":null,"n":null})", true},
        {R"(["id","1"])", false},
        {R"("text")", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OrderStat::fromJson(parsed(c.json)).has_value(), c.usable) << c.json;
}

TEST(OrderStat, ReadsTextsCountsItemsAndDatesAsTheyComeInTheFile)
{
    // Shows where reading is lenient. Numbers become text, fractions of counts are cut toward zero
    // (3.9 to 3, -1.5 to -1), and an unreadable delivery date is simply not set. List entries that
    // are no array or have fewer than three elements are skipped without refusing the record.
    const std::optional<OrderStat> stat = OrderStat::fromJson(parsed(
        R"({"t":"2025-03-09T14:05:07.123456","c":42,"r":null,"n":3.9,"a":-1.5,)"
        R"("i":[["A","Α",2.0,"2","ΚΙΒ"],["B","Β",1,"1"],["C",null,null],"x",["D","Δ"],[7,"Ε",3]],"dl":"ποτέ"})"));
    ASSERT_TRUE(stat);
    // A missing id reads as the text "null", unlike the customer code, which is empty when
    // missing.
    EXPECT_EQ(stat->id, QStringLiteral("null"));
    EXPECT_EQ(stat->customer, QStringLiteral("42"));
    EXPECT_EQ(stat->rep, QString());
    EXPECT_EQ(stat->customerCode, QString());
    EXPECT_EQ(stat->time, QDateTime(QDate(2025, 3, 9), QTime(14, 5, 7, 123)));
    EXPECT_EQ(stat->lines, 3);
    EXPECT_EQ(stat->autoLines, -1);
    EXPECT_EQ(stat->fixed, 0);
    EXPECT_FALSE(stat->delivery);
    // B has four elements, and its written quantity is dropped along with the absent unit: the two
    // are taken together or not at all. A null quantity stays unset, whereas a null name becomes
    // the text "null".
    const QList<StatItem> expected{
        {QStringLiteral("A"), QStringLiteral("Α"), QStringLiteral("2"), QStringLiteral("ΚΙΒ"), StatQuantity(2.0)},
        {QStringLiteral("B"), QStringLiteral("Β"), {}, {}, StatQuantity(qint64(1))},
        {QStringLiteral("C"), QStringLiteral("null"), {}, {}, std::nullopt},
        {QStringLiteral("7"), QStringLiteral("Ε"), {}, {}, StatQuantity(qint64(3))},
    };
    EXPECT_EQ(stat->items, expected);
}

TEST(OrderStat, ReadsTimesWithAZoneAsLocalTimeAndDeliveryAsADate)
{
    const QDateTime utc(QDate(2025, 7, 1), QTime(10, 30), QTimeZone::utc());
    struct Case {
        const char *time;
        QDateTime expected;
    };
    // The first three are the same instant: 12:30 at +02:00 and 07:00 at -03:30 are both 10:30
    // UTC. Times without a zone are taken as local, the compact form may carry a fraction after a
    // comma, and a bare date means midnight.
    const Case cases[] = {
        {"2025-07-01T10:30:00Z", utc.toLocalTime()},
        {"2025-07-01T12:30:00+02:00", utc.toLocalTime()},
        {"2025-07-01T07:00-0330", utc.toLocalTime()},
        {"2025-07-01 10:30", QDateTime(QDate(2025, 7, 1), QTime(10, 30))},
        {"20250701T103000,5", QDateTime(QDate(2025, 7, 1), QTime(10, 30, 0, 500))},
        {"2025-07-01", QDateTime(QDate(2025, 7, 1), QTime(0, 0))},
    };
    for (const Case &c : cases) {
        const std::optional<OrderStat> stat = OrderStat::fromJson(Json{{"t", c.time}, {"dl", "2025-07-03"}});
        ASSERT_TRUE(stat) << c.time;
        EXPECT_EQ(stat->time, c.expected) << c.time;
        // QDateTime compares instants, so a time left in UTC would pass the line above; its spec
        // has to be checked separately.
        EXPECT_EQ(stat->time.timeSpec(), Qt::LocalTime) << c.time;
        EXPECT_EQ(stat->delivery, QDate(2025, 7, 3));
    }
}

TEST(OrderStat, SourceLabelFollowsTheIdsPrefixAndEnding)
{
    // The "scan:" prefix decides first: "m:abc.pdf" stays Email despite its ending. Among scans
    // the ending picks the label, and ".repeat" counts as a photo.
    const std::pair<const char *, const char *> cases[] = {
        {"12345", "Email"},
        {"2:77", "Email"},
        {"m:abc.pdf", "Email"},
        {"scan:20250309-1405.voice", "Φωνή"},
        {"scan:20250309-1405.msg", "Viber / μήνυμα"},
        {"scan:20250309-1405.pdf", "Σαρωμένο PDF"},
        {"scan:20250309-1405.jpg", "Φωτογραφία"},
        {"scan:20250309-1405.repeat", "Φωτογραφία"},
        {"scan:tradeloom_0f8fad5b-d9cb-469f-a165-70867728950e.repeat", "Φωτογραφία"},
    };
    for (const auto &[id, label] : cases)
        EXPECT_EQ(app::orderSource(QString::fromUtf8(id)), QString::fromUtf8(label)) << id;
}

TEST(OrderStat, RepresentativeIsNamedByTheFirstOrderLineOfTheBody)
{
    // The phrase must open its line, leading blanks aside, with exact case and no colon after it.
    // A line with the phrase but no name is passed over for the next one, and the first name found
    // wins.
    const std::pair<const char *, const char *> cases[] = {
        {"Παραγγελία από Μαρία Κ.\nΠελάτης: Κάβα", "Μαρία Κ."},
        {"Καλημέρα\r\n  \tΠαραγγελία από  Γιώργος  \r\nΠαραγγελία από Άλλος", "Γιώργος"},
        {"Παραγγελία από\nΠαραγγελία από Ελένη", "Ελένη"},
        {"Η Παραγγελία από Νίκο", ""},
        {"Παραγγελία από: Νίκος", ""},
        {"παραγγελία από Νίκος", ""},
        {"", ""},
    };
    for (const auto &[body, rep] : cases)
        EXPECT_EQ(app::repFromBody(QString::fromUtf8(body)), QString::fromUtf8(rep)) << body;
}

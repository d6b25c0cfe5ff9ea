/*
 * Checks the functions that decide what the order page shows and does, called with plain values,
 * so no page is built here. One group picks the layout and the delivery change, another builds the
 * texts for waiting, checking, duplicates and dates, and two more turn a row into its alternative
 * and tell whether a page may clear the open order. Expected texts are Greek until a test switches
 * to English, which it does as its last step because later comparisons would follow the new
 * language.
 */
#include "ui/order/order_page_rules.h"

#include "engine/catalog_item.h"
#include "engine/row.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"

namespace {

// Tests that expect translated texts run on this fixture. The plain TEST cases compare only enums,
// dates or pointers.
class OrderPageRulesTest : public testsupport::UiTest {};

// A row of one piece. The score defaults to 100, so a test names a score only where it matters.
engine::Row rowOf(QString src, QString code, int score = 100)
{
    engine::Row row;
    row.src = std::move(src);
    row.code = std::move(code);
    // Read from the row, since the parameter was moved from on the line before.
    row.name = row.code;
    row.qty = QStringLiteral("1");
    row.unit = engine::unitPieces;
    row.score = score;
    return row;
}

app::StatItem itemOf(QString name, QString qtyText, app::StatQuantity qty, QString unit)
{
    // A braced list is evaluated left to right, so the code is built from the name before the name
    // is moved away. The unit comes before the quantity here, unlike in the parameters.
    return {QStringLiteral("C-") + name, std::move(name), std::move(qtyText), std::move(unit), qty};
}

}  // namespace

TEST(OrderPageRules, TheLayoutFollowsTheHost)
{
    struct Case {
        bool hasOrder, hasOnClose, embedded;
        ui::OrderLayout layout;
    };
    // Without an order the page waits. With one, embedded gives the tablet layout whether or not
    // there is an onClose, which only tells desktop from phone when the page is not embedded.
    const Case cases[] = {
        {false, true, false, ui::OrderLayout::waiting}, {true, true, false, ui::OrderLayout::desktop},
        {true, true, true, ui::OrderLayout::tablet},    {true, false, true, ui::OrderLayout::tablet},
        {true, false, false, ui::OrderLayout::phone},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::orderLayout(c.hasOrder, c.hasOnClose, c.embedded), c.layout);
}

TEST_F(OrderPageRulesTest, WaitingScreenNamesTheSenderAndWhatFailed)
{
    // An empty name falls back to the address; otherwise the name alone is shown.
    EXPECT_EQ(ui::waitingTitle({.fromEmail = QStringLiteral("a@b.gr"), .fromName = QString()}),
              QStringLiteral("a@b.gr"));
    EXPECT_EQ(ui::waitingTitle({.fromEmail = QStringLiteral("a@b.gr"), .fromName = QStringLiteral("Κάβα")}),
              QStringLiteral("Κάβα"));
    // No error means the reading is still under way. An error text is put below a heading and a
    // blank line.
    EXPECT_EQ(ui::waitingText(std::nullopt), QStringLiteral("Ανάγνωση email και συνημμένων…"));
    EXPECT_EQ(ui::waitingText(QStringLiteral("Δεν βρέθηκε.")),
              QStringLiteral("Το email δεν διαβάστηκε:\n\nΔεν βρέθηκε."));
}

TEST_F(OrderPageRulesTest, MissedLinesAreThoseNoRowComesFromThatLookLikeItems)
{
    app::Order order;
    // One line that has a row, a blank one, an item written twice with spaces around it, and an
    // address.
    order.read.lines = {QStringLiteral("2 κιβ νερό"), QStringLiteral("   "), QStringLiteral("  5 τεμ μπύρα  "),
                        QStringLiteral("Οδός Αθηνάς 5"), QStringLiteral("  5 τεμ μπύρα  ")};
    order.rows = {rowOf(QStringLiteral("2 κιβ νερό"), QStringLiteral("N1"))};
    // Accepts the blank line too, so it is missedLines itself that has to drop that one.
    const auto looksMissing = [](const QString &line) { return !line.contains(QStringLiteral("Οδός")); };
    // The first line goes because a row has it as its source, the third is trimmed, and the
    // address is refused by the predicate. The repeated line is kept twice, as the customer may
    // have meant both.
    EXPECT_EQ(ui::missedLines(order, looksMissing),
              (QStringList{QStringLiteral("5 τεμ μπύρα"), QStringLiteral("5 τεμ μπύρα")}));
}

TEST_F(OrderPageRulesTest, TheCheckTextHasALineForEachCountAboveZero)
{
    // No text at all means there is nothing to ask before going on.
    EXPECT_EQ(ui::checkText(0, 0, {}), std::nullopt);
    EXPECT_EQ(ui::checkText(2, 0, {}),
              QStringLiteral("2 γραμμές δεν έχουν ελεγχθεί (κίτρινες).\n\nΝα συνεχίσω έτσι κι αλλιώς;"));
    // Counts of one take the singular wording, and each missed line is quoted below its own count.
    EXPECT_EQ(ui::checkText(1, 1, {QStringLiteral("x")}),
              QStringLiteral("1 γραμμή δεν έχει ελεγχθεί (κίτρινη).\n"
                             "1 είδος είναι ανενεργό στον κατάλογο (μάλλον δεν υπάρχει πια).\n"
                             "1 γραμμή του email (κόκκινη) μοιάζει με είδος αλλά δεν πέρασε στην παραγγελία:\n"
                             "  • x\n\nΝα συνεχίσω έτσι κι αλλιώς;"));
    // One more than the six lines that are quoted: f is the last one shown and an ellipsis takes
    // the place of g, while the heading still counts 7.
    const QStringList seven{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                            QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")};
    const QString listedSeven = *ui::checkText(0, 0, seven);
    EXPECT_TRUE(listedSeven.startsWith(
        QStringLiteral("7 γραμμές του email (κόκκινες) μοιάζουν με είδη αλλά δεν πέρασαν στην παραγγελία:\n")));
    EXPECT_TRUE(listedSeven.contains(QStringLiteral("  • f\n  • …\n\n")));
    EXPECT_FALSE(listedSeven.contains(QStringLiteral("  • g")));
    // Exactly six fit, so no ellipsis follows and the question comes straight after the list.
    const QString listedSix = *ui::checkText(0, 0, seven.mid(0, 6));
    EXPECT_TRUE(listedSix.contains(QStringLiteral("  • f\n\nΝα")));
    EXPECT_FALSE(listedSix.contains(QStringLiteral("…")));
    EXPECT_TRUE(ui::checkText(0, 3, {})->startsWith(QStringLiteral("3 είδη είναι ανενεργά")));
}

TEST_F(OrderPageRulesTest, TheDuplicateTextNamesWhenAndWhatLeft)
{
    const QTimeZone zone("Europe/Athens");
    // Twenty past midnight, so that "yesterday" has to go by the calendar date: 23:50 is only half
    // an hour earlier and still counts as yesterday.
    const testsupport::FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(0, 20), zone), zone);
    app::Order order;
    // Four rows but two different codes, since B comes twice and the last row has none. This gives
    // the second 2 in "2 από 2"; the first is duplicate.shared.
    order.rows = {rowOf(QStringLiteral("a"), QStringLiteral("A")), rowOf(QStringLiteral("b"), QStringLiteral("B")),
                  rowOf(QStringLiteral("b2"), QStringLiteral("B")), rowOf(QStringLiteral("c"), QString())};
    app::Duplicate duplicate;
    duplicate.shared = 2;
    duplicate.record.customer = QStringLiteral("Κάβα Α.Ε.");
    duplicate.record.source = QStringLiteral("Email");
    // The quantities cover each form: a whole number, 2.5 written with a decimal comma, a ready
    // text, and 3.0 written as 3 without decimals.
    duplicate.record.items = {itemOf(QStringLiteral("Νερό"), QString(), qint64(3), engine::unitBoxes),
                              itemOf(QStringLiteral("Μπύρα"), QString(), 2.5, engine::unitPieces),
                              itemOf(QStringLiteral("Οίνος"), QStringLiteral("1,5"), 1.5, engine::unitPieces),
                              itemOf(QStringLiteral("Ούζο"), QString(), 3.0, engine::unitPieces),
                              itemOf(QStringLiteral("Τσίπουρο"), QString(), qint64(1), engine::unitBoxes)};
    struct Case {
        QDateTime time;
        const char *when;
    };
    // Today and yesterday are named by word, and an older day by its date.
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(0, 5), zone), "σήμερα 00:05"},
        {QDateTime(QDate(2026, 3, 9), QTime(23, 50), zone), "χθες 23:50"},
        {QDateTime(QDate(2026, 3, 8), QTime(9, 0), zone), "08/03 09:00"},
    };
    for (const Case &c : cases) {
        duplicate.record.time = c.time;
        EXPECT_EQ(ui::duplicateText(duplicate, order, clock),
                  QStringLiteral("Για τον πελάτη «Κάβα Α.Ε.» στάλθηκε %1 (Email) παραγγελία με τα ίδια είδη "
                                 "(ταιριάζουν 2 από 2):\n\n"
                                 "  • Νερό 3 κιβ\n  • Μπύρα 2,5 τεμ\n  • Οίνος 1,5 τεμ\n  • Ούζο 3 τεμ\n"
                                 "  • Τσίπουρο 1 κιβ\n\n"
                                 "Μήπως ήρθε η ίδια παραγγελία δύο φορές (π.χ. και με email και με Viber);")
                      .arg(QString::fromUtf8(c.when)));
    }
    // The sixth item is over the limit of five, so it becomes an ellipsis. This limit is one lower
    // than that of the check text.
    duplicate.record.items << itemOf(QStringLiteral("Έκτο"), QString(), qint64(1), engine::unitPieces);
    const QString six = ui::duplicateText(duplicate, order, clock);
    EXPECT_TRUE(six.contains(QStringLiteral("  • Τσίπουρο 1 κιβ\n  • …\n\n")));
    EXPECT_FALSE(six.contains(QStringLiteral("Έκτο")));
    // The unit is translated but the item's name stays as recorded.
    app::i18n::use(u"en");
    EXPECT_TRUE(ui::duplicateText(duplicate, order, clock).contains(QStringLiteral("Νερό 3 boxes")));
}

TEST_F(OrderPageRulesTest, TheDeliveryChipSaysWhereItsDateCameFrom)
{
    EXPECT_EQ(ui::deliveryLabel(std::nullopt), QStringLiteral("Παράδοση: —"));
    EXPECT_EQ(ui::deliveryLabel(QDate(2026, 3, 12)), QStringLiteral("Παράδοση: Πέμπτη 12/03"));
    // Without a date the quoted phrase is ignored, even when there is one.
    EXPECT_EQ(ui::deliveryTooltip(std::nullopt, QStringLiteral("αύριο")),
              QStringLiteral("Δεν γράφει ημερομηνία παράδοσης. Πατήστε για να την ορίσετε."));
    EXPECT_EQ(ui::deliveryTooltip(QDate(2026, 3, 12), QStringLiteral("την Πέμπτη")),
              QStringLiteral("Από το email: «την Πέμπτη». Πατήστε για αλλαγή."));
    // A date with no phrase from the mail counts as set by the user.
    EXPECT_EQ(ui::deliveryTooltip(QDate(2026, 3, 12), QString()),
              QStringLiteral("Ορίστηκε από εσάς. Πατήστε για αλλαγή."));
    // The weekday stays in Greek in English too.
    app::i18n::use(u"en");
    EXPECT_EQ(ui::deliveryLabel(QDate(2026, 3, 12)), QStringLiteral("Delivery: Πέμπτη 12/03"));
}

TEST_F(OrderPageRulesTest, ThePickerOffersAWeekBackToNinetyDaysAheadAndTheOrdersOwnDate)
{
    const QDate today(2026, 3, 10);
    const ui::DeliveryPicker without = ui::deliveryPicker(today, std::nullopt);
    // Seven days before today. The last day is 90 days ahead: 21 left in March, 30 in April, 31 in
    // May and 8 in June. Without a date of its own the picker starts on tomorrow.
    EXPECT_EQ(without.first, QDate(2026, 3, 3));
    EXPECT_EQ(without.last, QDate(2026, 6, 8));
    EXPECT_EQ(without.initial, QDate(2026, 3, 11));
    EXPECT_EQ(without.cancelLabel, QStringLiteral("Άκυρο"));
    const ui::DeliveryPicker with = ui::deliveryPicker(today, QDate(2026, 3, 20));
    EXPECT_EQ(with.initial, QDate(2026, 3, 20));
    // With a date already set, the cancel button offers to remove it, so its label changes.
    EXPECT_EQ(with.cancelLabel, QStringLiteral("Χωρίς ημερομηνία"));
    // A date the mail gave long ago or far ahead stays selectable.
    EXPECT_EQ(ui::deliveryPicker(today, QDate(2026, 1, 2)).first, QDate(2026, 1, 2));
    EXPECT_EQ(ui::deliveryPicker(today, QDate(2027, 1, 2)).last, QDate(2027, 1, 2));
}

TEST(OrderPageRules, OnlyClearingRemovesADeliveryDate)
{
    using Answer = ui::DeliveryAnswer;
    using Change = std::optional<std::optional<QDate>>;
    const QDate set(2026, 3, 20), picked(2026, 3, 22);
    struct Case {
        std::optional<QDate> before;
        Answer answer;
        // The outer optional tells whether anything changes and the inner one holds the new date.
        // An outer value with an empty inner one therefore removes the date, while a plain nullopt
        // leaves the order alone.
        Change after;
    };
    const Case cases[] = {
        {set, Answer::picked, std::optional<QDate>(picked)},
        {std::nullopt, Answer::picked, std::optional<QDate>(picked)},
        {set, Answer::cleared, std::optional<QDate>()},
        {std::nullopt, Answer::cleared, std::nullopt},
        {set, Answer::dismissed, std::nullopt},
        {std::nullopt, Answer::dismissed, std::nullopt},
    };
    // The picked date is passed with each answer, which shows that clearing and dismissing ignore
    // it.
    for (const Case &c : cases)
        EXPECT_EQ(ui::deliveryAfter(c.before, c.answer, picked), c.after) << int(c.answer);
}

TEST_F(OrderPageRulesTest, TheAlternativeBecomesTheRowAsACorrection)
{
    const engine::Item alternative({.code = QStringLiteral("N2"), .name = QStringLiteral("Νερό 1L νέο")});
    EXPECT_EQ(ui::alternativeLink(alternative), QStringLiteral("→ Νερό 1L νέο"));
    EXPECT_EQ(ui::alternativeTooltip(alternative), QStringLiteral("Αλλαγή σε N2 Νερό 1L νέο (ενεργό)"));
    // A score below 100, so that the rise to 100 can be seen.
    engine::Row row = rowOf(QStringLiteral("νερό"), QStringLiteral("N1"), 72);
    ui::takeAlternative(row, alternative);
    EXPECT_EQ(row.code, QStringLiteral("N2"));
    EXPECT_EQ(row.name, QStringLiteral("Νερό 1L νέο"));
    EXPECT_EQ(row.score, 100);
    EXPECT_EQ(row.how, engine::how::correction);
}

TEST(OrderPageRules, APageClearsTheOpenOrderOnlyWhileItIsItsOwn)
{
    // Both orders are empty and differ only in identity, which is what has to decide.
    const auto own = std::make_shared<app::Order>();
    const auto other = std::make_shared<app::Order>();
    EXPECT_TRUE(ui::clearsOpenOrder(own, own));
    EXPECT_FALSE(ui::clearsOpenOrder(other, own));
    // Two null pointers are equal, yet there is no order to clear.
    EXPECT_FALSE(ui::clearsOpenOrder(nullptr, nullptr));
}

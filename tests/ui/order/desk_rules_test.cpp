/*
 * Checks the decisions behind the order desk through free functions: what a command does to the
 * rows, how mail lines are matched and coloured, and how wide the table and the mail pane become.
 * Values go in, results are compared, and no test body opens a widget. Rows built by two small
 * helpers feed nearly all of the row, mail and table tests, and one shared item stands in for a
 * catalogue choice. Most tests are tables of cases, so a new rule is usually a new line in a
 * table. Expected texts are Greek unless a test has switched the language, and the expected widths
 * rest on the lengths of the Greek titles too.
 */
#include "engine/catalog.h"
#include "engine/row.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"
#include "ui/order/desk_row_commands.h"
#include "ui/order/desk_table_rules.h"
#include "ui/order/mail_pane_rules.h"

namespace {

// googletest wants one fixture class per suite name, so DeskRulesTest goes with TEST_F while the
// other suites use plain TEST. Both tests that switch the language with app::i18n::use run on this
// fixture.
class DeskRulesTest : public testsupport::UiTest {};

// Code and name are derived from the id, so id 2 gives "C2" and "Είδος 2". The fields not set
// here, such as how, pieces, boxes and piecesPerBox, keep the defaults of engine::Row; tests that
// need them fill them in.
engine::Row rowOf(quint64 id, QString src, int score = 100, QString unit = engine::unitPieces)
{
    engine::Row row;
    row.id = id;
    row.src = std::move(src);
    row.code = QStringLiteral("C%1").arg(id);
    row.name = QStringLiteral("Είδος %1").arg(id);
    row.qty = QStringLiteral("2");
    row.unit = std::move(unit);
    row.score = score;
    return row;
}

// Rows 1..n; the ones listed score 80.
QList<engine::Row> rowsOf(int count, std::initializer_list<int> toCheck = {})
{
    // Ids start at 1 and follow the list order, so the row with id n sits at index n - 1. The
    // confirm test indexes by that.
    QList<engine::Row> rows;
    for (int i = 1; i <= count; ++i)
        rows << rowOf(i, QString(), std::find(toCheck.begin(), toCheck.end(), i) != toCheck.end() ? 80 : 100);
    return rows;
}

// Shared by several tests and const, so none can change it for the next. Tests compare its code
// and name literally; changing them here breaks those expectations.
const engine::Item water({.code = QStringLiteral("W1"), .name = QStringLiteral("ΝΕΡΟ 500ML"), .piecesPerBox = 24});

}  // namespace

TEST(DeskRowCommands, ConfirmMovesToTheNextRowToCheckWrappingRound)
{
    // The braced lists live as long as the cases array, because they are bound in its aggregate
    // initialisation. A Case filled by assigning a list later would be left pointing at a dead
    // array.
    struct Case {
        int count;
        std::initializer_list<int> toCheck;
        quint64 confirmed;
        quint64 selected;
    };
    // Second case traced: rows 1 and 2 score 80 and row 4 is confirmed. Row 5 scores 100, so the
    // search goes on from the top and stops at row 1. The confirmed row no longer counts, which is
    // why the third case moves on to row 3 instead of staying on 2.
    const Case cases[] = {
        {5, {1, 4}, 2, 4},  // the next one after it
        {5, {1, 2}, 4, 1},  // wraps round to the start
        {5, {2}, 2, 3},     // none left: the row after it
        {5, {5}, 5, 5},     // the last, none left: stays
        {1, {1}, 1, 1},
    };
    for (const Case &c : cases) {
        // Built anew for each case, because confirmRow changes the list it is given.
        QList<engine::Row> rows = rowsOf(c.count, c.toCheck);
        const ui::RowCommandResult result = ui::confirmRow(rows, c.confirmed);
        EXPECT_EQ(result.selected, c.selected) << c.confirmed;
        // ASSERT, not EXPECT: the lines below dereference learn. A failure here ends the whole
        // test, including the cases still to come.
        ASSERT_TRUE(result.learn);
        // What is handed on for learning is the row after the change: already at 100 and marked as
        // a correction, the same score the list now holds.
        EXPECT_EQ(result.learn->id, c.confirmed);
        EXPECT_EQ(result.learn->score, 100);
        EXPECT_EQ(result.learn->how, engine::how::correction);
        EXPECT_EQ(rows[c.confirmed - 1].score, 100);
    }
}

TEST(DeskRowCommands, DeleteSelectsTheRowAtItsPlaceElseTheNewLast)
{
    struct Case {
        int count;
        quint64 deleted;
        std::optional<quint64> selected;
    };
    // Deleting 2 of 1, 2, 3 puts row 3 at its index, so 3 is selected. Deleting 3 leaves that
    // index past the end, so the new last row, 2, is taken. An emptied list has no selection at
    // all.
    const Case cases[] = {{3, 1, 2}, {3, 2, 3}, {3, 3, 2}, {1, 1, std::nullopt}};
    for (const Case &c : cases) {
        QList<engine::Row> rows = rowsOf(c.count);
        const ui::RowCommandResult result = ui::deleteRow(rows, c.deleted);
        EXPECT_EQ(result.selected, c.selected) << c.deleted;
        // Unlike a confirmation, a deletion yields nothing to learn.
        EXPECT_FALSE(result.learn);
        EXPECT_EQ(rows.size(), c.count - 1);
        EXPECT_FALSE(ui::positionOf(rows, c.deleted));
    }
}

TEST(DeskRowCommands, ARowThatIsGoneTakesNoCommandAndIsNoSelection)
{
    // The ids become 11, 12 and 13 below while the list keeps its length. A lookup that took id 2
    // for a position would still find a row here; only a lookup by id comes back empty.
    QList<engine::Row> rows = rowsOf(3);
    // A re-analysis replaced the rows: the old ids name none of them.
    for (engine::Row &row : rows)
        row.id += 10;
    EXPECT_FALSE(ui::positionOf(rows, 2));
    // Having no selection is accepted as input and gives no position, so callers can pass an
    // optional id straight on.
    EXPECT_FALSE(ui::positionOf(rows, std::nullopt));
    EXPECT_EQ(ui::rowOf(rows, 2), nullptr);
    // A command for an unknown id selects nothing, learns nothing and leaves the list as long as
    // it was.
    const ui::RowCommandResult confirmed = ui::confirmRow(rows, 2);
    EXPECT_FALSE(confirmed.selected);
    EXPECT_FALSE(confirmed.learn);
    EXPECT_FALSE(ui::deleteRow(rows, 2).selected);
    EXPECT_EQ(rows.size(), 3);
}

TEST(DeskRowCommands, ItemsChosenOrAddedScoreFullByHand)
{
    // Starts at 75 so that the rise to 100 shows. Choosing an item replaces code, name, score and
    // how, but src must survive, as it is the customer's own wording.
    engine::Row row = rowOf(1, QStringLiteral("νερα 2 κιβ"), 75);
    ui::chooseItem(row, water);
    EXPECT_EQ(row.code, QStringLiteral("W1"));
    EXPECT_EQ(row.name, QStringLiteral("ΝΕΡΟ 500ML"));
    EXPECT_EQ(row.score, 100);
    EXPECT_EQ(row.how, engine::how::manual);
    EXPECT_EQ(row.src, QStringLiteral("νερα 2 κιβ"));

    // An added row comes from no mail line, so its src is empty; it starts as one piece.
    const engine::Row added = ui::addedRow(water);
    EXPECT_TRUE(added.src.isEmpty());
    EXPECT_EQ(added.qty, QStringLiteral("1"));
    EXPECT_EQ(added.unit, engine::unitPieces);
    EXPECT_EQ(added.how, engine::how::manual);
    EXPECT_EQ(added.score, 100);
}

TEST_F(DeskRulesTest, TheQuantityDialogAsksInTheUnitGivenOrTheRowsOwn)
{
    engine::Row row = rowOf(1, QString());
    // The typed text "2,50" differs on purpose from the number 2.5 in boxes, so the test can tell
    // which of the two the dialog starts from.
    row.qty = QStringLiteral("2,50");
    row.pieces = 60;
    row.boxes = 2.5;
    // Without a unit the question is about the row's own, and starts from the text exactly as it
    // stands in qty, trailing zero included.
    const ui::QuantityQuestion own = ui::quantityQuestion(row, std::nullopt);
    EXPECT_EQ(own.unit, engine::unitPieces);
    EXPECT_EQ(own.title, QStringLiteral("Τεμάχια"));
    EXPECT_EQ(own.label, QStringLiteral("Είδος 1\nΤεμάχια"));
    EXPECT_EQ(own.initial, QStringLiteral("2,50"));
    // For the other unit the start value comes from the computed amount: 2.5 boxes are written
    // "2,5" with a decimal comma. Once that amount is unknown, "?" is shown instead.
    const ui::QuantityQuestion boxes = ui::quantityQuestion(row, engine::unitBoxes);
    EXPECT_EQ(boxes.title, QStringLiteral("Κιβώτια"));
    EXPECT_EQ(boxes.initial, QStringLiteral("2,5"));
    row.boxes.reset();
    EXPECT_EQ(ui::quantityQuestion(row, engine::unitBoxes).initial, QStringLiteral("?"));

    // The question carries the unit it was asked in, so applying the answer to a row in pieces
    // also turns its unit to boxes. The answer is trimmed and its point becomes a comma: " 2.5 "
    // gives "2,5".
    ui::applyQuantity(row, boxes, *ui::quantityAnswer(QStringLiteral(" 2.5 ")));
    EXPECT_EQ(row.qty, QStringLiteral("2,5"));
    EXPECT_EQ(row.unit, engine::unitBoxes);
    // Blank input is no answer, while words that are no number pass through unchanged.
    EXPECT_FALSE(ui::quantityAnswer(QStringLiteral("   ")));
    EXPECT_EQ(ui::quantityAnswer(QStringLiteral("πολλά")), QStringLiteral("πολλά"));
}

TEST(DeskRowCommands, UnitTogglesAndPiecesPerBoxTakesOnlyWholeNumbersAboveZero)
{
    EXPECT_EQ(ui::toggledUnit(engine::unitBoxes), engine::unitPieces);
    EXPECT_EQ(ui::toggledUnit(engine::unitPieces), engine::unitBoxes);
    // Any unit other than boxes toggles to boxes, so a row in an unfamiliar unit reaches the two
    // known ones with one toggle.
    EXPECT_EQ(ui::toggledUnit(QStringLiteral("ΛΤ")), engine::unitBoxes);

    engine::Row row = rowOf(1, QString());
    // With no value of its own the row proposes 12; a value it has comes first.
    EXPECT_EQ(ui::perBoxInitial(row), QStringLiteral("12"));
    row.piecesPerBox = 6;
    EXPECT_EQ(ui::perBoxInitial(row), QStringLiteral("6"));
    // Decimals are refused with either separator, not rounded. The entries are plain char strings,
    // hence fromUtf8 for the Greek one.
    for (const char *refused : {"0", "-3", "12,5", "12.5", "", "δώδεκα"})
        EXPECT_FALSE(ui::perBoxAnswer(QString::fromUtf8(refused))) << refused;
    // Blanks around the number are dropped before it is read. An empty result would compare
    // unequal to 24, so this also checks that there is an answer.
    EXPECT_EQ(ui::perBoxAnswer(QStringLiteral(" 24 ")), 24);

    // Pieces per box can be set only for a code the catalogue holds: W1 is in it, X9 is not.
    // Having no catalogue at all counts as not found.
    const auto catalog = engine::Catalog::fromItems({water});
    row.code = QStringLiteral("W1");
    EXPECT_TRUE(ui::takesPerBox(row, catalog.get()));
    row.code = QStringLiteral("X9");
    EXPECT_FALSE(ui::takesPerBox(row, catalog.get()));
    EXPECT_FALSE(ui::takesPerBox(row, nullptr));
}

TEST(MailPaneRules, ALineIsGreenAmberRedOrNothing)
{
    // A score of 95 is good enough for green and 80 is not, so the limit lies above 80 and no
    // higher than 95. The src of row 2 is part of the src of row 3, which lets one mail line carry
    // both.
    QList<engine::Row> rows{rowOf(1, QStringLiteral("2 κιβ νερό"), 95), rowOf(2, QStringLiteral("μπύρα"), 95),
                            rowOf(3, QStringLiteral("μπύρα μαύρη"), 80)};
    const QStringList lines{QStringLiteral("2 κιβ νερό"), QStringLiteral("3 μπύρα μαύρη"), QStringLiteral("5 φάντα"),
                            QStringLiteral("Καλημέρα σας"), QString()};
    // Stands in for the check that a line reads like an item. It decides only for lines no row was
    // found for: "5 φάντα" is missed, the greeting and the empty line are nothing.
    const auto looksMissing = [](const QString &line) { return line.contains(QStringLiteral("φάντα")); };
    const QList<ui::PaneLine> shown = ui::paneLines(lines, rows, looksMissing);
    // The indexing below needs five entries: each line yields one, even the empty one, in the
    // order of the mail.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].status, ui::LineStatus::ok);
    EXPECT_EQ(shown[0].rowIds, QList<quint64>{1});
    EXPECT_EQ(shown[1].status, ui::LineStatus::check);  // one of its two rows to check
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(shown[1].rowIds, (QList<quint64>{2, 3}));
    EXPECT_EQ(shown[2].status, ui::LineStatus::miss);
    EXPECT_EQ(shown[3].status, ui::LineStatus::none);
    EXPECT_EQ(shown[4].status, ui::LineStatus::none);
    // Only the text of missed lines comes back, which is the form missedBanner takes.
    EXPECT_EQ(ui::missedOf(shown), QStringList{QStringLiteral("5 φάντα")});

    // Confirming the row to check turns its line green.
    rows[2].score = 100;
    // Statuses are worked out from the rows at each call, so a list fetched before the change
    // keeps its old colours until paneLines is called again.
    EXPECT_EQ(ui::paneLines(lines, rows, looksMissing)[1].status, ui::LineStatus::ok);

    // A reply's quoted history follows, shown but never missed, even where it
    // names the same items.
    const QList<ui::PaneLine> withHistory =
        ui::paneLines(lines, rows, looksMissing, {QStringLiteral("> 2 κιβ νερό"), QStringLiteral("> 5 φάντα")});
    ASSERT_EQ(withHistory.size(), 7);
    // Adding history must leave the mail's own lines as they were, rows and statuses included.
    EXPECT_EQ(withHistory.mid(0, 5), ui::paneLines(lines, rows, looksMissing));
    // Both quoted lines would otherwise count: the first names row 1 and the second satisfies
    // looksMissing.
    for (const ui::PaneLine &line : withHistory.mid(5)) {
        EXPECT_EQ(line.status, ui::LineStatus::none);
        EXPECT_TRUE(line.rowIds.isEmpty());
    }
    EXPECT_EQ(withHistory.last().text, QStringLiteral("> 5 φάντα"));
    EXPECT_EQ(ui::missedOf(withHistory), QStringList{QStringLiteral("5 φάντα")});
}

TEST(MailPaneRules, ColoursFollowTheBrightness)
{
    using ui::Brightness;
    using ui::LineStatus;
    struct Case {
        LineStatus status;
        Brightness brightness;
        QRgb mark, tint;
    };
    // The mark is the same in light and dark; only the tint behind the text changes. Values are
    // opaque 0xAARRGGBB, the form QColor::rgba returns.
    const Case cases[] = {
        {LineStatus::ok, Brightness::light, 0xFF12B76A, 0xFFE6F4EA},
        {LineStatus::ok, Brightness::dark, 0xFF12B76A, 0xFF1D3A2A},
        {LineStatus::check, Brightness::light, 0xFFF79009, 0xFFFFF1C2},
        {LineStatus::check, Brightness::dark, 0xFFF79009, 0xFF4A3D12},
        {LineStatus::miss, Brightness::light, 0xFFF04438, 0xFFFDE4E1},
        {LineStatus::miss, Brightness::dark, 0xFFF04438, 0xFF4A2020},
    };
    for (const Case &c : cases) {
        const auto colors = ui::lineColors(c.status, c.brightness);
        ASSERT_TRUE(colors);
        EXPECT_EQ(colors->mark.rgba(), c.mark);
        EXPECT_EQ(colors->tint.rgba(), c.tint);
    }
    // A line without a status has no colours at all, so callers must test the result before using
    // it.
    EXPECT_FALSE(ui::lineColors(LineStatus::none, Brightness::light));
}

TEST(MailPaneRules, TheSplitterKeepsThePaneWithin260And700)
{
    // A negative drag widens the pane: 360 - (-40) = 400. The result is then held to 260 and 700,
    // so a drag far past either end stops there.
    EXPECT_EQ(ui::paneWidthAfterDrag(360, -40), 400);
    EXPECT_EQ(ui::paneWidthAfterDrag(360, 40), 320);
    EXPECT_EQ(ui::paneWidthAfterDrag(360, -5000), 700);
    EXPECT_EQ(ui::paneWidthAfterDrag(360, 5000), 260);
}

TEST_F(DeskRulesTest, AMissedLineBecomesARowWithItsQuantity)
{
    // The whole line stays as src, while quantity and unit are read out of it. Code and name come
    // from the chosen item, and the row counts as set by hand with full score.
    const engine::Row boxes = ui::rowFromLine(QStringLiteral("νερό 2 κιβώτια"), water);
    EXPECT_EQ(boxes.src, QStringLiteral("νερό 2 κιβώτια"));
    EXPECT_EQ(boxes.code, QStringLiteral("W1"));
    EXPECT_EQ(boxes.qty, QStringLiteral("2"));
    EXPECT_EQ(boxes.unit, engine::unitBoxes);
    EXPECT_EQ(boxes.score, 100);
    EXPECT_EQ(boxes.how, engine::how::manual);
    // A line without a number gives one piece.
    const engine::Row bare = ui::rowFromLine(QStringLiteral("νερό"), water);
    EXPECT_EQ(bare.qty, QStringLiteral("1"));
    EXPECT_EQ(bare.unit, engine::unitPieces);

    // Singular and plural differ in noun, adjective and verbs, so each has its own sentence and
    // not just another number.
    EXPECT_EQ(ui::missText(1), QStringLiteral("1 γραμμή του email (κόκκινη) μοιάζει με είδος αλλά δεν πέρασε"));
    EXPECT_EQ(ui::missText(3), QStringLiteral("3 γραμμές του email (κόκκινες) μοιάζουν με είδη αλλά δεν πέρασαν"));
}

TEST(DeskTableRules, KeysActOnlyWhereTheyHaveARow)
{
    using ui::TableKey;
    using Kind = ui::TableKeyAction::Kind;
    // Position is the selected row's index, with -1 for no selection. An empty action {} means the
    // key does nothing.
    struct Case {
        TableKey key;
        qsizetype position, count;
        ui::TableKeyAction action;
    };
    // Down without a selection takes the first row, if there is one, while up does nothing.
    // Neither wraps round: down from 2 of 3 rows has no action. Delete and enter need a selected
    // row.
    const Case cases[] = {
        {TableKey::down, -1, 3, {Kind::select, 0}},
        {TableKey::down, 1, 3, {Kind::select, 2}},
        {TableKey::down, 2, 3, {}},
        {TableKey::down, -1, 0, {}},
        {TableKey::up, 2, 3, {Kind::select, 1}},
        {TableKey::up, 0, 3, {}},
        {TableKey::up, -1, 3, {}},
        {TableKey::deleteRow, 1, 3, {Kind::deleteRow, 1}},
        {TableKey::deleteRow, -1, 3, {}},
        {TableKey::enter, 0, 3, {Kind::changeItem, 0}},
        {TableKey::enter, -1, 3, {}},
        {TableKey::other, 1, 3, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::tableKeyAction(c.key, c.position, c.count), c.action) << int(c.key) << ' ' << c.position;
}

TEST_F(DeskRulesTest, ColumnsCellsAndHeaders)
{
    // True means the mail pane is shown. The table then drops its last column, the mail text, and
    // the other six keep their places.
    EXPECT_EQ(ui::deskColumns(true).size(), 6);
    const QList<ui::DeskColumn> all = ui::deskColumns(false);
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all.last().kind, ui::DeskColumnKind::mailText);

    engine::Row row = rowOf(1, QStringLiteral("2 κιβ νερό"), 87, engine::unitBoxes);
    row.how = engine::how::description;
    row.pieces = 48;
    row.boxes = 2;
    // The bullet marks the unit the row is ordered in: here boxes, so 48 pieces stand without one.
    // An unset pieces per box leaves its cell blank, but an unknown amount in the ordering unit
    // shows as "• ?".
    EXPECT_EQ(ui::cellText(ui::DeskColumnKind::pieces, row), QStringLiteral("48"));
    EXPECT_EQ(ui::cellText(ui::DeskColumnKind::boxes, row), QStringLiteral("• 2"));
    EXPECT_EQ(ui::cellText(ui::DeskColumnKind::perBox, row), QString());
    EXPECT_EQ(ui::cellText(ui::DeskColumnKind::confidence, row), QStringLiteral("87% περιγραφή"));
    row.boxes.reset();
    EXPECT_EQ(ui::cellText(ui::DeskColumnKind::boxes, row), QStringLiteral("• ?"));
    EXPECT_EQ(ui::headerText(all[4]), QStringLiteral("ΤΕΜ/ΚΙΒ"));
    EXPECT_EQ(ui::headerText(all[0]), QStringLiteral("ΚΩΔΙΚΟΣ"));

    // Same row and same column objects as above: texts are looked up at each call, so the new
    // language shows without building them again.
    app::i18n::use(u"en");
    EXPECT_EQ(ui::cellText(ui::DeskColumnKind::confidence, row), QStringLiteral("87% description"));
    EXPECT_EQ(ui::headerText(all[0]), QStringLiteral("CODE"));
}

TEST(DeskTableRules, FlexibleColumnsAreNaturalWithin98And1218)
{
    // A column is its content plus 18, held between 98 and 1218: 300 gives 318, 0 is raised and
    // 5000 cut.
    EXPECT_EQ(ui::flexibleNaturalWidth(0), 98);
    EXPECT_EQ(ui::flexibleNaturalWidth(300), 318);
    EXPECT_EQ(ui::flexibleNaturalWidth(5000), 1218);

    const QList<ui::DeskColumn> columns = ui::deskColumns(false);
    const QList<engine::Row> rows{rowOf(1, QStringLiteral("x"))};
    // Every text as wide as its length times ten; the titles count double.
    const auto measure = [](const QString &text, bool semiBold) { return int(text.size()) * (semiBold ? 20 : 10); };
    const QList<int> natural = ui::naturalWidths(columns, rows, measure);
    // The titles win here. "Βεβαιότητα" has 10 letters, so 10 * 20 + 18 = 218, more than any cell
    // of that column needs. The code, pieces, boxes and per-box columns are fixed at 96, 74, 74
    // and 66 whatever they hold.
    EXPECT_EQ(natural, (QList<int>{96, 258, 74, 74, 66, 218, 278}));

    // The confidence dot and a badge beside a name count with their texts.
    engine::Row sure = rowOf(2, QStringLiteral("x"));
    sure.how = QStringLiteral("περιγραφήπεριγραφήπεριγραφή");  // 32 characters with "100% "
    // Adds 300 beside the name of row 2 only, so the test shows that a single row can widen the
    // column.
    const auto badge = [](ui::DeskColumnKind kind, const engine::Row &row) {
        return kind == ui::DeskColumnKind::name && row.id == 2 ? 300 : 0;
    };
    const QList<int> adorned = ui::naturalWidths(columns, {rows[0], sure}, measure, badge);
    // "Είδος 2" is 7 characters, hence 70. The sum of 388 beats the title's 258.
    EXPECT_EQ(adorned[1], 70 + 300 + 18);
    EXPECT_EQ(adorned[5], ui::confidenceDotSpace + 320 + 18);
}

TEST(DeskTableRules, TheNameKeepsItsFirst28CharactersTheConfidenceItsScore)
{
    const QList<ui::DeskColumn> columns = ui::deskColumns(true);
    // Every text as wide as its length times ten.
    const auto measure = [](const QString &text, bool) { return int(text.size()) * 10; };
    engine::Row longName = rowOf(1, QStringLiteral("x"));
    longName.name = QString(40, u'Α');
    engine::Row shortName = rowOf(2, QStringLiteral("x"));
    shortName.name = QStringLiteral("ΟΥΖΟ");
    const QList<engine::Row> rows{longName, shortName};
    const QList<int> natural = ui::naturalWidths(columns, rows, measure);
    const QList<int> least = ui::leastWidths(columns, rows, natural, measure);
    // 28 letters and the ellipsis; the title "Βεβαιότητα" is wider than the dot and "87%".
    EXPECT_EQ(least, (QList<int>{96, 290 + 18, 74, 74, 66, 100 + 18}));
    EXPECT_EQ(natural[1], 400 + 18);
    // A short name is its own least, never below a flexible column's; a name
    // with a badge beside it keeps its whole width.
    EXPECT_EQ(ui::leastWidths(columns, {shortName}, ui::naturalWidths(columns, {shortName}, measure), measure)[1], 98);
    // The badge sits on the short name, whose row needs only 40 + 200 + 18 = 258. Still the whole
    // column stays at its natural 418, set by the long name: one badge is enough to stop the name
    // column from being cut.
    const auto badge = [](ui::DeskColumnKind kind, const engine::Row &row) {
        return kind == ui::DeskColumnKind::name && row.id == 2 ? 200 : 0;
    };
    const QList<int> adorned = ui::naturalWidths(columns, rows, measure, badge);
    EXPECT_EQ(ui::leastWidths(columns, rows, adorned, measure, badge)[1], adorned[1]);
}

TEST(DeskTableRules, FlexibleColumnsShareWhatIsLeftOrTheNameGivesWayLast)
{
    const QList<ui::DeskColumn> shown = ui::deskColumns(true);
    const QList<int> natural{96, 200, 74, 74, 66, 120};  // 630 in all
    // Here natural serves as the least widths too; with room to spare they do not limit anything.
    const ui::TableLayout fits = ui::tableLayout(shown, natural, natural, 1010);
    EXPECT_FALSE(fits.scrolls);
    // 1010 - 310 fixed = 700, shared 5 : 2.
    EXPECT_EQ(fits.widths, (QList<int>{96, 500, 74, 74, 66, 200}));
    // Too narrow: the mail text gives way first, then the confidence, the name
    // last, each down to its least, then the name down to 98; only what is
    // still too wide scrolls. A name with a badge keeps its least.
    const QList<int> paneNatural{96, 400, 74, 74, 66, 160};
    const QList<int> paneLeast{96, 250, 74, 74, 66, 100};
    const QList<int> allNatural{96, 400, 74, 74, 66, 160, 300};
    const QList<int> allLeast{96, 250, 74, 74, 66, 100, 98};
    // First case traced: the natural widths add up to 870, 30 more than 840, so the confidence
    // goes from 160 to 130. At 750 it gives its full 60 and the name the other 60. At 500 even 310
    // fixed + 98 + 100 = 508 is too much, so the table scrolls.
    const struct {
        bool paneShown;
        int available;
        QList<int> widths;
        bool scrolls;
    } tight[] = {
        {true, 840, {96, 400, 74, 74, 66, 130}, false},
        {true, 750, {96, 340, 74, 74, 66, 100}, false},
        {true, 660, {96, 250, 74, 74, 66, 100}, false},
        {true, 600, {96, 190, 74, 74, 66, 100}, false},  // the card narrower than the names need
        {true, 500, {96, 98, 74, 74, 66, 100}, true},
        {false, 1000, {96, 400, 74, 74, 66, 160, 130}, false},
        {false, 800, {96, 292, 74, 74, 66, 100, 98}, false},
        {false, 700, {96, 192, 74, 74, 66, 100, 98}, false},
        {false, 600, {96, 98, 74, 74, 66, 100, 98}, true},
    };
    for (const auto &c : tight) {
        const ui::TableLayout layout =
            ui::tableLayout(ui::deskColumns(c.paneShown), c.paneShown ? paneNatural : allNatural,
                            c.paneShown ? paneLeast : allLeast, c.available);
        EXPECT_EQ(layout.widths, c.widths) << c.available;
        EXPECT_EQ(layout.scrolls, c.scrolls) << c.available;
    }

    // The call says nothing of a badge: a name whose least equals its natural width, 400 and 400,
    // is what holds it. With a least of 250 the same 600 brought the name down to 190.
    const ui::TableLayout badged = ui::tableLayout(shown, {96, 400, 74, 74, 66, 120}, {96, 400, 74, 74, 66, 100}, 600);
    EXPECT_EQ(badged.widths, (QList<int>{96, 400, 74, 74, 66, 100}));
    EXPECT_TRUE(badged.scrolls);

    // A share that would cut a column's texts gives way to its natural width.
    const ui::TableLayout pinned = ui::tableLayout(shown, {96, 200, 74, 74, 66, 180}, natural, 700);
    EXPECT_FALSE(pinned.scrolls);
    EXPECT_EQ(pinned.widths, (QList<int>{96, 210, 74, 74, 66, 180}));

    const QList<ui::DeskColumn> all = ui::deskColumns(false);
    const QList<int> three = {96, 100, 74, 74, 66, 100, 100};
    // With the mail text shown the shares are 5 : 2 : 3 of the 1000 left over.
    EXPECT_EQ(ui::tableLayout(all, three, three, 1310).widths, (QList<int>{96, 500, 74, 74, 66, 200, 300}));

    // The pane gives way before the confidence's how; the name keeps its least.
    EXPECT_EQ(ui::tableNeeds(shown, paneNatural, paneLeast), 96 + 250 + 74 + 74 + 66 + 160);
    EXPECT_EQ(ui::tableNeeds(all, allNatural, allLeast), 96 + 250 + 74 + 74 + 66 + 160 + 98);

    // The card alone needs at least 640. A pane adds its own width and 14 more: 640 + 14 + 360 =
    // 1014.
    EXPECT_EQ(ui::deskMinimumWidth(false, 360), 640);
    EXPECT_EQ(ui::deskMinimumWidth(true, 360), 1014);
    EXPECT_EQ(ui::deskMinimumWidth(true, 700), 1354);
}

TEST(DeskTableRules, ThePaneNarrowsOnceTheCardHasWhatItsTableNeedsThenFolds)
{
    using ui::DeskWidths;
    // The last number of widths is the minimum that belongs to the pane chosen: 286 + 640 + 14 =
    // 940 for the second case.
    const struct {
        int available;
        int cardNeeds;
        int paneWanted;
        DeskWidths widths;
    } cases[] = {
        {1100, 700, 360, {true, 360, 1014}},  // room for both
        {1000, 700, 360, {true, 286, 940}},   // the pane gives way
        {960, 700, 360, {true, 260, 914}},    // at its least; the card narrows below its needs
        {900, 700, 360, {false, 0, 640}},     // the card would be under 640: the pane folds
        {1014, 500, 360, {true, 360, 1014}},  // a small table: the card at its minimum
        {1500, 700, 700, {true, 700, 1354}},  // a pane dragged wide
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::deskWidths(c.available, c.cardNeeds, true, c.paneWanted), c.widths) << c.available;
    EXPECT_EQ(ui::deskWidths(700, 700, false, 360), (DeskWidths{false, 0, 640}));
    // The wanted width counts the card's needs, but no less than 640 beside a pane: 700 + 14 + 360
    // = 1074, while 500 is raised first and gives 1014.
    EXPECT_EQ(ui::deskWantedWidth(700, true, 360), 1074);
    EXPECT_EQ(ui::deskWantedWidth(500, true, 360), 1014);
    EXPECT_EQ(ui::deskWantedWidth(700, false, 360), 700);
}

TEST_F(DeskRulesTest, HeaderTextsAndTheMissedBanner)
{
    // The order is filled step by step, and each check relies on what the earlier lines set. The
    // title takes the customer's name before the sender's name, and that before the address.
    app::Order order;
    order.read.fromEmail = QStringLiteral("kava@example.gr");
    EXPECT_EQ(ui::deskTitle(order), QStringLiteral("kava@example.gr"));
    order.read.fromName = QStringLiteral("Κάβα Νίκος");
    EXPECT_EQ(ui::deskTitle(order), QStringLiteral("Κάβα Νίκος"));
    // Customer code and order number are left out while they are empty, together with their
    // separators.
    EXPECT_EQ(ui::deskSubtitle(order, QStringLiteral("τώρα")), QStringLiteral("τώρα"));
    EXPECT_EQ(ui::customerTooltip(order, QString()), QStringLiteral("Διαλέξτε πελάτη"));
    order.customer = engine::Customer{QString(), QStringLiteral("ΚΑΒΑ ΑΕ")};
    EXPECT_EQ(ui::customerTooltip(order, QString()), QStringLiteral("Ελέγξτε τον πελάτη"));
    order.customerSure = true;
    EXPECT_EQ(ui::customerTooltip(order, QString()), QStringLiteral("Γνωστός πελάτης (από το email του)"));
    // A message passed in replaces the usual tooltip, even for a customer known for sure.
    EXPECT_EQ(ui::customerTooltip(order, QStringLiteral("✔ ορίστηκε")), QStringLiteral("✔ ορίστηκε"));
    EXPECT_EQ(ui::deskTitle(order), QStringLiteral("ΚΑΒΑ ΑΕ"));
    order.customer->code = QStringLiteral("Π-12");
    order.orderNo = QStringLiteral("4471");
    EXPECT_EQ(ui::deskSubtitle(order, QStringLiteral("09:05")),
              QStringLiteral("Πελάτης Π-12 · Αρ. παραγγελίας 4471 · 09:05"));

    // An empty text means there is nothing to announce.
    EXPECT_EQ(ui::missedBanner({}), QString());
    EXPECT_EQ(ui::missedBanner({QStringLiteral("α")}),
              QStringLiteral("1 γραμμή του email (κόκκινη) μοιάζει με είδος αλλά δεν πέρασε: «α». Πατήστε την κόκκινη "
                             "γραμμή στο email για να διαλέξετε είδος."));
    EXPECT_TRUE(ui::missedBanner({QStringLiteral("α"), QStringLiteral("β"), QStringLiteral("γ")})
                    .contains(QStringLiteral("«α», «β», «γ». ")));
    // Three lines are named at most; from the fourth on an ellipsis stands for the rest, followed
    // by the sentence's own full stop.
    EXPECT_TRUE(ui::missedBanner({QStringLiteral("α"), QStringLiteral("β"), QStringLiteral("γ"), QStringLiteral("δ")})
                    .contains(QStringLiteral("«α», «β», «γ» …. ")));

    app::i18n::use(u"en");
    EXPECT_EQ(ui::missedBanner({QStringLiteral("α"), QStringLiteral("β")}),
              QStringLiteral("2 red lines of the email look like items but did not make it into the order: «α», «β». "
                             "Click the red line in the email to choose an item."));
}

TEST(DeskTableRules, CustomerSuggestionsMatchCodeOrNameLooselyAtMost200)
{
    QList<engine::Customer> customers;
    for (int i = 0; i < 300; ++i)
        customers << engine::Customer{QStringLiteral("K%1").arg(i), QStringLiteral("Πελάτης %1").arg(i)};
    // The one customer that differs from the 300 numbered ones, with accents, quotes and dots in
    // the name and a hyphen in the code for the loose matching to get past.
    customers << engine::Customer{QStringLiteral("Π-9"), QStringLiteral("Κάβα «Ο Νίκος» Ε.Ε.")};
    EXPECT_EQ(ui::customerSuggestions(customers, QStringLiteral("  "), std::nullopt).size(), 200);
    // A field that still holds the current customer's own name does not filter. Taken as a search,
    // this text would leave only that customer instead of a full list.
    EXPECT_EQ(ui::customerSuggestions(customers, QStringLiteral("Κάβα «Ο Νίκος» Ε.Ε."), customers.last()).size(), 200);
    const auto found = ui::customerSuggestions(customers, QStringLiteral("καβα ο νικ"), std::nullopt);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].code, QStringLiteral("Π-9"));
    // The hyphen in "Π-9" matches a blank. "Πελάτης 9" also has a π and a 9 but is not found, so
    // the words are not looked up one by one.
    EXPECT_EQ(ui::customerSuggestions(customers, QStringLiteral("π 9"), std::nullopt).size(), 1);
    // All 300 numbered names match without accent or capital; the list is cut at 200.
    EXPECT_EQ(ui::customerSuggestions(customers, QStringLiteral("πελατης"), std::nullopt).size(), 200);
    EXPECT_TRUE(ui::customerSuggestions(customers, QStringLiteral("ζζζ"), std::nullopt).isEmpty());
}

TEST(DeskTableRules, TheOrderNumberFollowsUntilTheClerkIsInTheField)
{
    // A new number is taken over only while the clerk is out of the field, so typing is not
    // overwritten. Equal texts need no update.
    EXPECT_TRUE(ui::orderNumberFollows(QString(), QStringLiteral("77"), false));
    EXPECT_FALSE(ui::orderNumberFollows(QString(), QStringLiteral("77"), true));
    EXPECT_FALSE(ui::orderNumberFollows(QStringLiteral("77"), QStringLiteral("77"), false));
}

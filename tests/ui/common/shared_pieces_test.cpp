/*
 * Checks the pieces that the screens share: short texts for numbers and times, initials and
 * colours, pills, tooltips, window dialogs and sheets, result pages and snacks. The text and
 * colour tests are tables of input and expected output. The overlay tests build a window, open the
 * overlay on it, send key and mouse events and then await its ui::Reply in a small coroutine,
 * which gives no value when the overlay went without an answer. Focus, tooltips, theme and
 * language belong to the whole program, so those tests set up or restore what they depend on.
 */
#include "ui/common/mail_badges.h"
#include "ui/common/meaning_colors.h"
#include "ui/common/page_stack.h"
#include "ui/common/pill.h"
#include "ui/common/short_texts.h"
#include "ui/common/snack_host.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"

#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>
#include <limits>

namespace {

// Adds nothing of its own; it gives the tests that need the UI fixture their group name.
class SharedPiecesTest : public testsupport::UiTest {};

// What a tooltip shows, as the clerk reads it.
QString shownToolTip(const QWidget &widget)
{
    // Reads the tooltip through a document, because it is held as rich text: escaped tags and
    // signs have to come out as they were written.
    QTextDocument document;
    document.setHtml(widget.toolTip());
    return document.toPlainText();
}

}  // namespace

TEST(ShortTexts, NumbersHaveAtMostTwoDecimalsWithAComma)
{
    // Rounds to two decimals and then drops the zeros at the end: 2.999 becomes 3,00 and so "3".
    // The -0.001 row makes sure that no minus is left before a zero, and 1e12 that no exponent
    // appears. A missing or endless number gives "?".
    const std::pair<std::optional<double>, const char *> cases[] = {
        {12.0, "12"},
        {0.5, "0,5"},
        {2.999, "3"},
        {2.5, "2,5"},
        {1.25, "1,25"},
        {1.001, "1"},
        {-0.001, "0"},
        {1e12, "1000000000000"},
        {std::nullopt, "?"},
        {std::numeric_limits<double>::infinity(), "?"},
        {std::numeric_limits<double>::quiet_NaN(), "?"},
    };
    for (const auto &[number, text] : cases)
        EXPECT_EQ(ui::fmt(number), QString::fromUtf8(text)) << number.value_or(-1);
}

TEST(ShortTexts, QuantitiesInTheirShortestFormWithAComma)
{
    // Unlike fmt(), this keeps all the decimals a quantity needs: 0.125 stays "0,125", and 0.1
    // does not show the long tail of its binary value.
    const std::pair<double, const char *> cases[] = {
        {3.0, "3"},
        {2.5, "2,5"},
        {0.125, "0,125"},
        {0.1, "0,1"},
        {std::numeric_limits<double>::infinity(), "?"},
        {std::numeric_limits<double>::quiet_NaN(), "?"},
    };
    for (const auto &[number, text] : cases)
        EXPECT_EQ(ui::quantityNumber(number), QString::fromUtf8(text)) << number;
}

TEST_F(SharedPiecesTest, TimeAgoCountsWholeMinutesThenGivesTheTimeOfDay)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(14, 30, 0));
    // Holds the time at 14:30, so the ages below do not depend on when the test runs.
    const testsupport::FixedClock clock(now, QTimeZone::systemTimeZone());
    // A minute in the future still counts as now. 59 minutes are given as minutes, while 61
    // minutes before 14:30 give 13:29. The last row lies three days, 6 hours and 25 minutes back,
    // and shows 08:05 without a date.
    const std::pair<QDateTime, QString> cases[] = {
        {now.addSecs(-30), QStringLiteral("τώρα")},
        {now.addSecs(60), QStringLiteral("τώρα")},
        {now.addSecs(-60), QStringLiteral("1′")},
        {now.addSecs(-59 * 60), QStringLiteral("59′")},
        {now.addSecs(-61 * 60), QStringLiteral("13:29")},
        {now.addDays(-3).addSecs(-6 * 3600 - 25 * 60), QStringLiteral("08:05")},
    };
    for (const auto &[time, text] : cases)
        EXPECT_EQ(ui::timeAgo(time, clock), text) << time.toString(Qt::ISODate).toStdString();
    app::i18n::use(u"en");
    EXPECT_EQ(ui::timeAgo(now, clock), QStringLiteral("now"));
}

TEST(MeaningColors, InitialsTakeTheFirstCharacterOfTwoWords)
{
    // Spaces and hyphens part the words, a third word is left out, and capitals keep their accent:
    // "ένα δύο τρία" gives "ΈΔ". A name without a letter gives "?".
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Κάβα Παράδειγμα"), QStringLiteral("ΚΠ")},
        {QStringLiteral("bar-demo"), QStringLiteral("BD")},
        {QStringLiteral("---"), QStringLiteral("?")},
        {QString(), QStringLiteral("?")},
        {QStringLiteral("  μόνο  "), QStringLiteral("Μ")},
        {QStringLiteral("ένα δύο τρία"), QStringLiteral("ΈΔ")},
        // A letter written with a combining accent stays whole.
        {QStringLiteral("e\u0301cole b"), QStringLiteral("E\u0301B")},
    };
    for (const auto &[name, initials] : cases)
        EXPECT_EQ(ui::initials(name), initials) << name.toStdString();
}

TEST(MeaningColors, AvatarColourIsTheSameForANameInAnyCase)
{
    EXPECT_EQ(ui::avatarColor(QStringLiteral("orders@kava.gr")), ui::avatarColor(QStringLiteral("ORDERS@KAVA.GR")));
    // Long names run far past a signed int before the mask; the colour is the
    // one the formula gives in wide arithmetic.
    const QString longName = QStringLiteral("Κάβα Παράδειγμα Α.Ε. — Υποκατάστημα Θεσσαλονίκης");
    // Each step multiplies by 31, adds the next UTF-16 unit and keeps 31 bits. Before the mask the
    // value can reach about 66 thousand million, which needs the 64 bits. For "a" alone the hash
    // is 97, and 97 % 9 = 7 picks the eighth colour.
    qint64 hash = 0;
    for (const QChar unit : longName.toLower())
        hash = (hash * 31 + unit.unicode()) & 0x7fffffff;
    const QRgb palette[] = {0xFF2563C9, 0xFF7C3AED, 0xFF0E9384, 0xFFC4320A, 0xFFDD2590,
                            0xFF1570EF, 0xFF4E5BA6, 0xFFB54708, 0xFF099250};
    // The mask keeps the hash from being negative, so the remainder is an index from 0 to 8. The
    // order of the palette is part of the result.
    EXPECT_EQ(ui::avatarColor(longName), palette[hash % 9]);
}

TEST_F(SharedPiecesTest, MailPillSentFirstThenNotAnOrderThenRowsToCheckThenEdits)
{
    struct Case {
        bool sent;
        bool orderOrScan;
        int toCheck;
        bool edited;
        ui::PillText pill;
    };
    // Each row leaves lower-ranking reasons set, so it proves the order and not just the text: the
    // first has three rows to check and edits, and still says that the mail was sent.
    const Case cases[] = {
        {true, true, 3, true, {QStringLiteral("στάλθηκε"), ui::PillKind::ok}},
        {false, false, 3, true, {QStringLiteral("όχι παραγγελία"), ui::PillKind::grey}},
        {false, true, 2, true, {QStringLiteral("2 έλεγχος"), ui::PillKind::warn}},
        {false, true, 0, true, {QStringLiteral("με αλλαγές"), ui::PillKind::warn}},
        {false, true, 0, false, {QStringLiteral("νέα"), ui::PillKind::blue}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::mailPillFor(c.sent, c.orderOrScan, c.toCheck, c.edited), c.pill) << c.pill.text.toStdString();
    EXPECT_EQ(ui::statusColors(ui::PillKind::warn, ui::Brightness::dark).pill.rgba(), 0xFF4A3412u);
}

TEST_F(SharedPiecesTest, TippedFindsTheHelpOfTheGreekLabelInEitherLanguage)
{
    QPushButton settings;
    ui::tipped(QStringLiteral("Ρυθμίσεις"), &settings);
    EXPECT_EQ(shownToolTip(settings), QStringLiteral("Email, κατάλογος, αποστολή στο γραφείο, Pylon, AI."));

    QPushButton unknown;
    // A label without a help line leaves the widget without a tooltip, not with an empty or wrong
    // one.
    ui::tipped(QStringLiteral("Χωρίς γραμμή"), &unknown);
    EXPECT_TRUE(unknown.toolTip().isEmpty());

    app::i18n::use(u"en");
    QPushButton english;
    // The label arrives already translated, so the lookup has to find its way back to the Greek
    // key before it translates the help.
    ui::tipped(app::i18n::tr(QStringLiteral("Ρυθμίσεις")), &english);
    EXPECT_EQ(shownToolTip(english),
              app::i18n::tr(QStringLiteral("Email, κατάλογος, αποστολή στο γραφείο, Pylon, AI.")));
    // Without this check the one above would also pass if the help had no translation, since tr()
    // would then give the Greek text on both sides.
    EXPECT_FALSE(shownToolTip(english).contains(QStringLiteral("κατάλογος")));
    // "Cancel" is the English of both "Άκυρο" and "Ακύρωση"; the first is the key.
    QPushButton cancel;
    ui::tipped(QStringLiteral("Cancel"), &cancel);
    EXPECT_EQ(shownToolTip(cancel), app::i18n::tr(QStringLiteral("Κλείνει χωρίς να κάνει τίποτα.")));
}

TEST_F(SharedPiecesTest, FullTextShowsLongTextsAsWritten)
{
    // The outer spaces do not count: nine characters remain, which is too short for a tooltip.
    QLabel nine;
    ui::fullText(QStringLiteral("  123456789  "), &nine);
    EXPECT_TRUE(nine.toolTip().isEmpty());
    QLabel ten;
    // 12 characters, so a tooltip is set. Its tags and its ampersand have to be shown as typed and
    // not taken as markup.
    ui::fullText(QStringLiteral("<b>x</b> & 1"), &ten);
    EXPECT_EQ(shownToolTip(ten), QStringLiteral("<b>x</b> & 1"));
}

TEST_F(SharedPiecesTest, AWindowDialogGivesTheButtonsAnswerOrNoneWhenDismissed)
{
    QWidget window;
    window.resize(800, 600);
    window.show();

    // Opens a fresh dialog whose buttons answer 0 and 1, lets the case act on it and returns what
    // the reply then holds.
    const auto answerOf = [&window](const std::function<void(ui::WindowDialog &)> &act) {
        auto *dialog = new ui::WindowDialog(&window);
        dialog->setTitle(QStringLiteral("Τίτλος"));
        dialog->setText(QStringLiteral("<b>x</b>"));
        dialog->addButton(QStringLiteral("Άκυρο"), 0);
        dialog->addButton(QStringLiteral("Συνέχεια"), 1, true);
        // Taken before the case acts, since one of them deletes the dialog; the reply has to stay
        // usable without it.
        const ui::Reply<int> reply = dialog->open();
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->textFormat(), Qt::PlainText);
        act(*dialog);
        // The lambda captures nothing and gets the reply as a parameter, which is copied into the
        // coroutine's frame. A capture would be gone with the temporary lambda.
        return testsupport::runTask([](ui::Reply<int> awaited) -> QCoro::Task<std::optional<int>> {
            std::optional<int> answer = co_await awaited;
            co_return answer;
        }(reply));
    };
    // The buttons are listed in the order they were added: back() is the one that answers 1,
    // front() the one that answers 0.
    EXPECT_EQ(answerOf([](ui::WindowDialog &dialog) { dialog.findChildren<QPushButton *>().back()->click(); }), 1);
    EXPECT_EQ(answerOf([](ui::WindowDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }), std::nullopt);
    EXPECT_EQ(answerOf([](ui::WindowDialog &dialog) {
                  // The corner at 4, 4 lies outside the centred card, so the click lands on the
                  // barrier.
                  QTest::mouseClick(&dialog, Qt::LeftButton, {}, {4, 4});
              }),
              std::nullopt);
    // Even deletion settles the reply, so nobody who awaits it is left waiting.
    EXPECT_EQ(answerOf([](ui::WindowDialog &dialog) { delete &dialog; }), std::nullopt);
    // Without dismissal Escape does nothing; a button still answers.
    EXPECT_EQ(answerOf([](ui::WindowDialog &dialog) {
                  dialog.setDismissible(false);
                  QTest::keyClick(&dialog, Qt::Key_Escape);
                  dialog.findChildren<QPushButton *>().front()->click();
              }),
              0);
}

TEST_F(SharedPiecesTest, ACentredCardNarrowsToAPhonesWindowAndWidensBack)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto *dialog = new ui::WindowDialog(&window);
    dialog->setText(QStringLiteral("Κείμενο που αναδιπλώνεται όταν η κάρτα στενεύει"));
    const ui::Reply<int> reply = dialog->open();
    QWidget *card = dialog->card();
    // The card is 480 wide, and (800 - 480) / 2 = 160 is left on each side.
    EXPECT_EQ(card->geometry().left(), 160);
    EXPECT_EQ(card->width(), 480);
    window.resize(390, 844);
    QCoreApplication::processEvents();
    // 480 does not fit into 390, so the card keeps a margin of 16 on each side: 390 - 32 = 358.
    EXPECT_EQ(card->geometry().left(), 16);
    EXPECT_EQ(card->width(), 358);
    window.resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->width(), 480);
    delete dialog;
}

TEST_F(SharedPiecesTest, ABottomSheetStandsOnTheBottomEdgeAndCloses)
{
    QWidget window;
    window.resize(1000, 800);
    window.show();
    // Builds a sheet that is not open yet: the content has a minimum height and there is one
    // button, which answers 1. The shape is set before open().
    const auto sheetOf = [&window](ui::SheetHeight height) {
        auto *sheet = new ui::WindowDialog(&window);
        auto *content = new QLabel(QStringLiteral("Περιεχόμενο"));
        content->setMinimumHeight(120);
        sheet->setContent(content);
        sheet->addButton(QStringLiteral("Σωστό"), 1, true);
        sheet->setBottomSheet(height);
        return sheet;
    };
    const auto answerOf = [](ui::Reply<int> reply) {
        return testsupport::runTask([](ui::Reply<int> awaited) -> QCoro::Task<std::optional<int>> {
            std::optional<int> answer = co_await awaited;
            co_return answer;
        }(std::move(reply)));
    };
    // Dragging starts on the strip above the sheet's content.
    const auto drag = [](QWidget *card, int by) {
        // The point is 4 pixels below the card's top edge, in the middle. A positive distance
        // drags downwards, a negative one upwards.
        const QPoint grip(card->width() / 2, 4);
        QTest::mousePress(card, Qt::LeftButton, {}, grip);
        QTest::mouseMove(card, grip + QPoint(0, by));
        QTest::mouseRelease(card, Qt::LeftButton, {}, grip + QPoint(0, by));
    };

    ui::WindowDialog *sheet = sheetOf(ui::SheetHeight::content);
    ui::Reply<int> reply = sheet->open();
    // The sheet slides in from below, so its place is measured only once it has come to rest.
    testsupport::waitUntilRisen(sheet);
    QWidget *card = sheet->card();
    // QRect::bottom() is one less than top plus height, so 799 is the last row of an 800 high
    // window. The width stops at 640, centred at (1000 - 640) / 2 = 180.
    EXPECT_EQ(card->geometry().bottom(), 799);
    EXPECT_EQ(card->width(), 640);
    EXPECT_EQ(card->x(), 180);
    EXPECT_LT(card->height(), 400);
    const int fitted = card->height();
    // 20 pixels are not enough to close it, and the sheet returns to where it was. Half its
    // height, in the next drag, closes it without an answer.
    drag(card, 20);
    EXPECT_EQ(card->geometry(), QRect(180, 800 - fitted, 640, fitted));
    drag(card, fitted / 2);
    EXPECT_EQ(answerOf(reply), std::nullopt);

    sheet = sheetOf(ui::SheetHeight::draggable);
    reply = sheet->open();
    testsupport::waitUntilRisen(sheet);
    card = sheet->card();
    // Three quarters of the window's 800, whatever the content needs. Dragging up by 100 then
    // makes the sheet taller instead of moving it.
    EXPECT_EQ(card->height(), 600);
    drag(card, -100);
    EXPECT_EQ(card->height(), 700);
    // Below its lowest height it goes down whole, and back unless far enough.
    drag(card, 500);
    // 700 - 500 would leave 200, under the lowest height of 240. The sheet shrinks to 240, and the
    // 40 pixels left over are not far enough to close it.
    EXPECT_EQ(card->geometry(), QRect(180, 800 - 240, 640, 240));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(answerOf(reply), std::nullopt);

    window.resize(390, 844);
    sheet = sheetOf(ui::SheetHeight::content);
    reply = sheet->open();
    testsupport::waitUntilRisen(sheet);
    // A window narrower than 640 is filled from edge to edge.
    EXPECT_EQ(sheet->card()->x(), 0);
    EXPECT_EQ(sheet->card()->width(), 390);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, {4, 4});
    EXPECT_EQ(answerOf(reply), std::nullopt);

    sheet = sheetOf(ui::SheetHeight::draggable);
    reply = sheet->open();
    // Clicked without waiting for the rise: a button has to answer while the sheet is still on its
    // way.
    sheet->findChildren<QPushButton *>().back()->click();
    EXPECT_EQ(answerOf(reply), 1);
}

TEST_F(SharedPiecesTest, TabStaysOnAWindowDialogsCard)
{
    QWidget window;
    window.resize(800, 600);
    // A focusable widget under the dialog, which Tab would reach if the card did not hold the
    // focus.
    auto *beneath = new QPushButton(QStringLiteral("κάτω"), &window);
    window.show();
    auto *dialog = new ui::WindowDialog(&window);
    QPushButton *cancel = dialog->addButton(QStringLiteral("Άκυρο"), 0);
    QPushButton *go = dialog->addButton(QStringLiteral("Συνέχεια"), 1, true);
    dialog->open();
    // QApplication::focusWidget() is null while no window of the program is active, and the loop
    // below sends its keys there.
    QApplication::setActiveWindow(&window);

    QList<QWidget *> reached;
    for (int press = 0; press < 4; ++press) {
        // The target is read again on each press, because the key before it has moved the focus.
        // Four presses go round the two buttons twice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    EXPECT_EQ(reached, (QList<QWidget *>{cancel, go, cancel, go}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    EXPECT_FALSE(beneath->hasFocus());
}

TEST_F(SharedPiecesTest, EveryOverlayGivesTheFocusBackToTheWidgetThatHadIt)
{
    QWidget window;
    window.resize(1000, 800);
    auto *layout = new QHBoxLayout(&window);
    // Comes before the other field in the window, so a focus that merely fell back to the first
    // widget would end up here and be noticed.
    auto *first = new QLineEdit(&window);
    auto *had = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(had);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus is followed only in an active window; without one the checks below would say nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto dialogOf = [&window] {
        auto *dialog = new ui::WindowDialog(&window);
        dialog->setTitle(QStringLiteral("Τίτλος"));
        auto *field = new QLineEdit(dialog->card());
        field->setObjectName(QStringLiteral("field"));
        dialog->setContent(field);
        dialog->addButton(QStringLiteral("Άκυρο"), 0);
        dialog->addButton(QStringLiteral("OK"), 1, true);
        return dialog;
    };
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    struct Case {
        const char *kind;
        // Runs before open(), to give the dialog its form; close runs after it and has to end the
        // dialog.
        std::function<void(ui::WindowDialog &)> shape;
        std::function<void(ui::WindowDialog &)> close;
    };
    const Case cases[] = {
        {"a centred card, Escape", [](ui::WindowDialog &) {}, [&](ui::WindowDialog &) { press(Qt::Key_Escape); }},
        {"a centred card, a button pressed with Space", [](ui::WindowDialog &) {},
         [&](ui::WindowDialog &) {
             // The Tabs lead past the field to a button, which Space then presses, so the dialog
             // closes while one of its own children has the focus.
             press(Qt::Key_Tab);
             press(Qt::Key_Tab);
             press(Qt::Key_Tab);
             press(Qt::Key_Space);
         }},
        {"a field focused at first, answered from it",
         [](ui::WindowDialog &dialog) {
             auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("field"));
             // The field gets the focus as the dialog opens and answers by Return, without any
             // button being pressed.
             dialog.setInitialFocus(field);
             QObject::connect(field, &QLineEdit::returnPressed, &dialog, [&dialog] { dialog.answer(1); });
         },
         [&](ui::WindowDialog &) {
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
             press(Qt::Key_Return);
         }},
        {"a click on the barrier", [](ui::WindowDialog &) {},
         [](ui::WindowDialog &dialog) {
             QTest::mouseClick(&dialog, Qt::LeftButton, {}, {4, 4});
         }},
        {"a side panel", [](ui::WindowDialog &dialog) { dialog.setSidePanel(400, 16); },
         [&](ui::WindowDialog &) { press(Qt::Key_Escape); }},
        {"a bottom sheet, Escape", [](ui::WindowDialog &dialog) { dialog.setBottomSheet(ui::SheetHeight::content); },
         [&](ui::WindowDialog &) { press(Qt::Key_Escape); }},
        {"a bottom sheet, dragged down",
         [](ui::WindowDialog &dialog) { dialog.setBottomSheet(ui::SheetHeight::content); },
         [](ui::WindowDialog &dialog) {
             // The height and the grip are right only after the rise. Dragging by the whole height
             // is far enough to close the sheet.
             testsupport::waitUntilRisen(&dialog);
             QWidget *card = dialog.card();
             const QPoint grip(card->width() / 2, 4);
             QTest::mousePress(card, Qt::LeftButton, {}, grip);
             QTest::mouseMove(card, grip + QPoint(0, card->height()));
             QTest::mouseRelease(card, Qt::LeftButton, {}, grip + QPoint(0, card->height()));
         }},
    };
    for (const Case &c : cases) {
        had->setFocus();
        // Becomes null when the closed dialog is deleted. That may happen after close() has
        // returned, so it is waited for before the focus is read.
        QPointer<ui::WindowDialog> dialog = dialogOf();
        c.shape(*dialog);
        dialog->open();
        // The overlay has to have taken the focus, on itself or on a child; otherwise finding it
        // on the old field at the end would prove nothing.
        ASSERT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == dialog)
            << c.kind;
        c.close(*dialog);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); })) << c.kind;
        EXPECT_EQ(QApplication::focusWidget(), had) << c.kind;
    }

    // A focus that the answer moved on purpose stays where it went.
    had->setFocus();
    ui::WindowDialog *dialog = dialogOf();
    // This moves the focus as the dialog answers. The dialog must notice that and not pull it back
    // to the field that had it.
    QObject::connect(dialog, &ui::WindowDialog::answered, first, [first] { first->setFocus(); });
    dialog->open();
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), first);

    // The widget that had it gone meanwhile, the focus lands on one still shown.
    auto *gone = new QLineEdit(&window);
    layout->addWidget(gone);
    gone->show();
    gone->setFocus();
    dialog = dialogOf();
    dialog->open();
    // Deleted while the dialog is open, so there is nothing left to return to when it closes. No
    // certain widget is asked for below, just one that is visible.
    delete gone;
    press(Qt::Key_Escape);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(QApplication::focusWidget()->isVisible());

    // A snack whose action the clerk reached gives the focus back as it goes,
    // whether it times out, is replaced or its action runs.
    const std::function<void()> ends[] = {
        [&window] { EXPECT_TRUE(QTest::qWaitFor([&window] { return ui::shownSnack(&window).isEmpty(); })); },
        [&window] { ui::showSnack(&window, QStringLiteral("Δεύτερο")); },
        [&] { press(Qt::Key_Space); },
    };
    for (const std::function<void()> &end : ends) {
        had->setFocus();
        bool undone = false;
        // A short life of 100 milliseconds, so that the round which waits for the timeout ends
        // soon.
        ui::showSnack(&window, QStringLiteral("Σβήστηκε"),
                      ui::SnackAction{QStringLiteral("Αναίρεση"), [&undone] { undone = true; }},
                      std::chrono::milliseconds(100));
        QPushButton *action = nullptr;
        // Snacks of earlier rounds may still be among the window's children, so the button has to
        // be both marked as an action and visible.
        for (QPushButton *button : window.findChildren<QPushButton *>())
            if (button->property("snackAction").toBool() && button->isVisible())
                action = button;
        ASSERT_NE(action, nullptr);
        action->setFocus(Qt::TabFocusReason);
        end();
        EXPECT_EQ(QApplication::focusWidget(), had);
    }
}

TEST_F(SharedPiecesTest, APageGivesItsResultAndNoneWhenPoppedOtherwise)
{
    // Offers finish() to the test, which a page otherwise calls from within.
    class Numbered : public ui::ResultPage<int> {
    public:
        void give(int value) { finish(value); }
    };
    auto *base = new QWidget;  // the stack's own
    ui::PageStack stack(base);
    auto *first = new Numbered;
    stack.push(first);
    // Taken before the page finishes, because finishing removes it from the stack.
    const ui::Reply<int> given = first->reply();
    first->give(7);
    EXPECT_EQ(stack.depth(), 1);
    auto *second = new Numbered;
    stack.push(second);
    const ui::Reply<int> dropped = second->reply();
    // Popped without finish(), so its reply has to settle with no value.
    stack.pop(second);
    const auto await = [](ui::Reply<int> reply) -> QCoro::Task<std::optional<int>> {
        std::optional<int> value = co_await reply;
        co_return value;
    };
    // The value was given before anyone awaited it, and the reply has kept it.
    EXPECT_EQ(testsupport::runTask(await(given)), 7);
    EXPECT_EQ(testsupport::runTask(await(dropped)), std::nullopt);
    EXPECT_EQ(ui::PageStack::of(base), &stack);
}

TEST_F(SharedPiecesTest, ASnackBelongsToTheWindowAndReplacesTheLastOne)
{
    QWidget window;
    window.resize(800, 600);
    auto *page = new QWidget(&window);
    // Asked for through a page, yet the snack hangs on the window: deleting the page below must
    // not take the text away.
    ui::showSnack(page, QStringLiteral("Πρώτο"));
    ui::showSnack(page, QStringLiteral("<b>Στάλθηκε</b>"));
    delete page;
    EXPECT_EQ(ui::shownSnack(&window), QStringLiteral("<b>Στάλθηκε</b>"));
    // The first snack is gone as soon as the second is shown; the two do not stack up.
    EXPECT_EQ(window.findChildren<QLabel *>(QStringLiteral("snackText")).size(), 1);
}

TEST_F(SharedPiecesTest, HelpShowsAfterTheThemesRestAndCutTextsAfterALongerOne)
{
    QWidget window;
    window.resize(400, 200);
    // The window counts as shown for Qt, without appearing on the screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    auto *help = new QPushButton(QStringLiteral("Ρυθμίσεις"), &window);
    ui::tipped(help->text(), help);
    auto *cut = new QLabel(&window);
    ui::fullText(QStringLiteral("ΜΠΥΡΑ ΞΑΝΘΙΑ ΦΙΑΛΗ 330ML"), cut);
    const auto ask = [](QWidget *widget) {
        // Sent straight to the widget, this stands for the moment when Qt's own rest time is over.
        // Help appears then, while a cut text waits longer.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(widget, &event);
    };
    // Asked first, because there is one tooltip for the whole program: one left open by the help
    // button would make the next check fail.
    ask(cut);
    EXPECT_FALSE(QToolTip::isVisible());
    ask(help);
    EXPECT_TRUE(QToolTip::isVisible());
    // Closes the shared tooltip, so it does not stay open into the next test.
    QToolTip::hideText();
}

TEST_F(SharedPiecesTest, PillsAndAvatarsInBothThemes)
{
    for (const auto &[brightness, name] :
         {std::pair{ui::Brightness::light, "badges_light"}, std::pair{ui::Brightness::dark, "badges_dark"}}) {
        ui::applyTheme(ui::appTheme(brightness, true));
        QWidget sheet;
        auto *layout = new QHBoxLayout(&sheet);
        const std::pair<const char *, ui::PillKind> pills[] = {{"στάλθηκε", ui::PillKind::ok},
                                                               {"2 έλεγχος", ui::PillKind::warn},
                                                               {"νέα", ui::PillKind::blue},
                                                               {"όχι παραγγελία", ui::PillKind::grey},
                                                               {"ανενεργό", ui::PillKind::red}};
        for (const auto &[text, kind] : pills)
            layout->addWidget(new ui::Pill(QString::fromUtf8(text), kind, &sheet));
        // Just the initials symbol brings a text of its own; the others are drawn as signs and
        // leave it empty.
        const ui::AvatarLook looks[] = {
            {ui::avatarColor(QStringLiteral("Κάβα Παράδειγμα")), ui::AvatarSymbol::initials, QStringLiteral("ΚΠ")},
            {0xFF067647, ui::AvatarSymbol::sent, {}},
            {ui::avatarColor(QStringLiteral("a")), ui::AvatarSymbol::microphone, {}},
            {ui::avatarColor(QStringLiteral("b")), ui::AvatarSymbol::repeat, {}},
            {ui::avatarColor(QStringLiteral("c")), ui::AvatarSymbol::chat, {}},
            {ui::avatarColor(QStringLiteral("d")), ui::AvatarSymbol::camera, {}},
        };
        for (const ui::AvatarLook &look : looks)
            layout->addWidget(new ui::MailAvatar(look, 40, &sheet));
        EXPECT_FALSE(testsupport::saveScreenshot(sheet, QString::fromLatin1(name), {760, 64}).isEmpty());
    }
    // Leaves the light theme for the tests that follow, since the loop ends with the dark one.
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
}

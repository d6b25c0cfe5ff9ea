// The order page's states, its dialogs, the pickers and the not-items dialog,
// rendered in both themes and both languages; in English no Greek text of the
// screens' own may be left.
#include "mail/attachments.h"
#include "ui/common/theme.h"
#include "ui/order/customer_picker.h"
#include "ui/order/desk_item_picker.h"
#include "ui/order/item_picker.h"
#include "ui/order/missed_line.h"
#include "ui/order/not_items_dialog.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_page.h"
#include "ui/order/order_page_rules.h"

#include "engine/customers.h"
#include "platform/errors.h"
#include "tests/support/cut_texts.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QListWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

namespace {

using testsupport::runTask;

// Readings by AI that hold until the test lets them go. Each has a gate of its
// own, since a reply resumes one waiter.
class HeldReadings {
public:
    // Runs at once up to the await, so the gate is listed and counted before the caller goes on.
    // The listed gate is a copy of the awaited one, and resolving that copy is what resumes this
    // coroutine. The arguments of the transcriber are not needed, as each reading ends up empty.
    QCoro::Task<mail::AiReading> next()
    {
        ui::Reply<bool> gate;
        m_gates.push_back(gate);
        ++m_held;
        co_await gate;
        --m_held;
        co_return mail::AiReading{};
    }

    // Lets them all go and waits until the openings they held have ended (the
    // analysis runs on a worker), so that none is left suspended when the state goes.
    void releaseAll()
    {
        for (ui::Reply<bool> &gate : m_gates)
            gate.resolve(true);
        // Resolving a gate is not enough by itself: the count reaches zero only once each reading
        // has run past its await. With nothing held the wait ends at once.
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_held == 0; }));
        // Each turn takes what the workers handed back, which may start the next step.
        for (int turn = 0; turn < 10; ++turn) {
            // The workers finish first and the event loop then delivers their results. The other
            // way round, a result could still be on its way when the turn ends.
            QThreadPool::globalInstance()->waitForDone();
            testsupport::turnEventLoop();
        }
    }

private:
    std::vector<ui::Reply<bool>> m_gates;
    // Readings suspended at their gate right now, unlike m_gates, which keeps the gates already
    // opened.
    int m_held = 0;
};

// Every text the screen shows of its own, tooltips included.
QStringList shownTexts(const QWidget &root)
{
    QStringList texts;
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        // Visibility is judged relative to the root, so a screen that was never shown itself still
        // counts, while its hidden parts are left out.
        if (!widget->isVisibleTo(&root))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        // Only the placeholder belongs to the screen; what the field holds is data.
        if (const auto *field = qobject_cast<const QLineEdit *>(widget))
            texts << field->placeholderText();
        if (const auto *field = qobject_cast<const QPlainTextEdit *>(widget))
            texts << field->placeholderText();
        // A tooltip may hold markup, so it is turned into the plain text a user reads. Widgets
        // without one add an empty string, which matches nothing.
        QTextDocument tooltip;
        tooltip.setHtml(widget->toolTip());
        texts << tooltip.toPlainText();
    }
    return texts;
}

// Gives each test a state with one scan, two lines marked as not items, and image reading that
// stays held until the test or TearDown releases it.
class OrderScreensTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        start({{"aiOcr", true}});
        // Set before any page is opened, so each AI reading these pages ask for goes through the
        // gates. That keeps the waiting screen still while it is shot.
        state.services().transcriber = [this](QByteArray, bool) { return m_readings.next(); };
        m_scanId = runTask(state.addScan(testsupport::pngOf({40, 40})));
        // These two fill the not-items dialog. They are stored in folded form, which is how that
        // test expects to see them.
        runTask(state.setNotItem(QStringLiteral("Οδός Αθηνάς 5, Πειραιάς"), true));
        runTask(state.setNotItem(QStringLiteral("Τηλ. 210 4111111"), true));
    }
    void TearDown() override
    {
        // Has to come before the base TearDown, because an opening resumed later would work on a
        // state that is gone.
        m_readings.releaseAll();
        // The theme belongs to the whole application and would otherwise carry over into the next
        // test.
        ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
        StateScreenTest::TearDown();
    }

    // Looks the scan up in the state by the id that addScan gave. An empty header comes back if it
    // is not there.
    mail::MailHeader scanHeader() const
    {
        for (const mail::MailHeader &header : state.scans()) {
            if (header.id == m_scanId)
                return header;
        }
        return {};
    }

    // An order with rows to check and a mail line that matched nothing.
    std::shared_ptr<app::Order> sampleOrder() const
    {
        auto order = std::make_shared<app::Order>();
        order->header = {QStringLiteral("m1"),    QStringLiteral("orders@kava.gr"), QStringLiteral("Kava Example"),
                         QStringLiteral("Order"), QDateTime::currentDateTime(),     false};
        order->customer = engine::Customer{QStringLiteral("30.001"), QStringLiteral("Kava Example S.A.")};
        // No row has either line as its source, so both can count as missed.
        order->read.lines = {QStringLiteral("3 κιβ ζζζ ξξξ 330ml"), QStringLiteral("2 τεμ ψψψ ωωω 1L")};
        engine::Row row;
        row.src = QStringLiteral("1 κιβ νερό");
        row.code = QStringLiteral("X1");
        row.name = QStringLiteral("Water 500ml");
        // Below 100, as for a match that still needs a look.
        row.score = 75;
        order->rows = {row, row};
        // The rows are copies of each other, so the second needs an id of its own to be told
        // apart.
        order->rows[1].id = 2;
        return order;
    }

    // Each screen in each theme and language: made afresh, shot, and in English
    // searched for Greek left on it (data texts given apart). Then it goes, or
    // is handed to keep when one is given.
    void shootAll(const QString &name, QSize size, const std::function<QWidget *()> &make,
                  const QStringList &dataTexts = {}, const std::function<void(std::unique_ptr<QWidget>)> &keep = {})
    {
        // The screen is made inside the callback because its texts and colours are taken from the
        // language and theme in force at that moment.
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            std::unique_ptr<QWidget> screen(make());
            const QString shot = name + u'_' + suffix;
            // An empty result means that no picture was saved.
            EXPECT_FALSE(testsupport::saveScreenshot(*screen, shot, size).isEmpty()) << shot.toStdString();
            // The suffix begins with the language. This check has to run before the screen is
            // moved to keep, which leaves the pointer empty.
            if (suffix.startsWith(u"en"))
                expectNoGreek(*screen, dataTexts, shot);
            if (keep)
                keep(std::move(screen));
        });
    }

    static void expectNoGreek(const QWidget &screen, const QStringList &dataTexts, const QString &shot)
    {
        // The two Unicode ranges of Greek, the second holding the letters with the older accents.
        static const QRegularExpression greek(QStringLiteral("[\\x{0370}-\\x{03FF}\\x{1F00}-\\x{1FFF}]"));
        // A copy of each text, since the data is cut out of it below.
        for (QString text : shownTexts(screen)) {
            // Only the data is removed, so Greek around it in the same text is still found. If one
            // data text is part of another, the longer one has to come first, or its remainder
            // would count as the screen's own.
            for (const QString &data : dataTexts)
                text.remove(data);
            EXPECT_FALSE(greek.match(text).hasMatch()) << shot.toStdString() << ": " << text.toStdString();
        }
    }

    // A window with the dialog that make opens over it.
    static QWidget *windowWith(QSize size, const std::function<void(QWidget *)> &make)
    {
        // The caller owns the window, and the dialog goes with it. The window is sized and shown
        // before make runs, so the dialog is laid out over its final size. Since this function has
        // to return, make must open its dialog without blocking, with open() rather than exec().
        auto *window = new QWidget;
        window->resize(size);
        // Set before show(), so the window counts as visible to its children without appearing on
        // the desktop.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        make(window);
        return window;
    }

    HeldReadings m_readings;
    QString m_scanId;
};

}  // namespace

TEST_F(OrderScreensTest, TheWaitingScreenAndItsFailure)
{
    // The entry's title is the scan's own, named by the inbox.
    const QStringList data{scanHeader().fromName};
    // Kept until their readings are let go: each opening is then seen to its
    // end, whatever steps its files and workers take, before the state goes.
    std::vector<std::unique_ptr<QWidget>> waiting;
    // The pages are handed to the list because their readings are still held at this point; the
    // loop at the end follows each one to its order.
    shootAll(
        QStringLiteral("order_waiting"), {900, 560},
        [this]() -> QWidget * { return new ui::OrderPage(state, scanHeader(), {.onClose = [] {}}); }, data,
        [&waiting](std::unique_ptr<QWidget> page) { waiting.push_back(std::move(page)); });
    mail::MailHeader gone = scanHeader();
    // No scan has this id, so the opening fails. Only the id changes, which keeps the title equal
    // to the one given as data.
    gone.id = QStringLiteral("scan:20990101_000000.jpg");
    shootAll(
        QStringLiteral("order_error"), {900, 560},
        [&]() -> QWidget * {
            auto *page = new ui::OrderPage(state, gone, {.onClose = [] {}});
            auto *text = page->findChild<QLabel *>(QStringLiteral("waitingText"));
            // The text shown while reading is a single line, and the failure text has a blank line
            // after its heading. A line break therefore tells that the failure has arrived, in
            // either language.
            EXPECT_TRUE(QTest::qWaitFor([text] { return text->text().contains(u'\n'); }));
            EXPECT_EQ(page->layoutKind(), ui::OrderLayout::waiting);
            return page;
        },
        data);
    // Without this the pages kept above would never leave the waiting layout and the loop below
    // would time out.
    m_readings.releaseAll();
    for (const std::unique_ptr<QWidget> &page : waiting) {
        // The list holds plain widgets, but each one was made as an OrderPage above.
        const auto *opening = static_cast<const ui::OrderPage *>(page.get());
        EXPECT_TRUE(QTest::qWaitFor([opening] { return opening->layoutKind() != ui::OrderLayout::waiting; }));
    }
}

TEST_F(OrderScreensTest, ThePageOfAnOpenOrderWithItsCheckDialog)
{
    const std::shared_ptr<app::Order> order = sampleOrder();
    const QStringList data{QStringLiteral("3 κιβ ζζζ ξξξ 330ml"), QStringLiteral("2 τεμ ψψψ ωωω 1L")};
    shootAll(
        QStringLiteral("order_check_dialog"), {1000, 640},
        [&]() -> QWidget * {
            // The order is ready and there is an onClose, so the page starts in its desktop layout
            // with nothing to wait for.
            auto *page = new ui::OrderPage(state, order->header, {.order = order, .onClose = [] {}});
            page->setAttribute(Qt::WA_DontShowOnScreen);
            page->resize(1000, 640);
            page->show();
            // The sample order has rows to check and missed lines, so sending asks first and the
            // check dialog opens over the page. The missed lines it quotes are Greek, hence the
            // data texts.
            page->act(ui::OrderPage::PageAction::send);
            return page;
        },
        data);
}

TEST_F(OrderScreensTest, TheDuplicateDialog)
{
    app::Duplicate duplicate;
    // Both rows of the sample order have the code X1, which counts once, so the text reads 1 of 1.
    duplicate.shared = 1;
    duplicate.record.customer = QStringLiteral("Kava Example S.A.");
    duplicate.record.source = QStringLiteral("Email");
    // Taken from the same clock that duplicateText gets, so the two agree on what day it is.
    duplicate.record.time = state.clock().now().addSecs(-3600);
    // Six items, one more than the text lists, so the dialog is shot with its ellipsis.
    for (int i = 1; i <= 6; ++i)
        duplicate.record.items << app::StatItem{QString::number(i), QStringLiteral("Water %1").arg(i), QString(),
                                                engine::unitBoxes, qint64(i)};
    const std::shared_ptr<app::Order> order = sampleOrder();
    // Customer and items are in Latin letters, so no data texts are given and any Greek letter in
    // English is an error.
    shootAll(QStringLiteral("order_duplicate_dialog"), {1000, 640}, [&]() -> QWidget * {
        return windowWith({1000, 640}, [&](QWidget *window) {
            ui::duplicateDialog(window, ui::duplicateText(duplicate, *order, state.clock()))->open();
        });
    });
}

TEST_F(OrderScreensTest, TheTaxNumberProductsAndDeliveryDialogs)
{
    // The dialogs get pointers to these two for their answers, so they are declared outside the
    // callbacks and outlive each window.
    QString text;
    QDate picked;
    shootAll(QStringLiteral("order_tax_number_dialog"), {900, 560}, [&]() -> QWidget * {
        return windowWith({900, 560}, [&](QWidget *window) {
            ui::taxNumberDialog(window, QStringLiteral("Kava Example S.A."), &text)->open();
        });
    });
    shootAll(QStringLiteral("order_products_dialog"), {900, 560}, [&]() -> QWidget * {
        return windowWith({900, 560}, [&](QWidget *window) { ui::productsDialog(window, &text)->open(); });
    });
    shootAll(QStringLiteral("order_delivery_picker"), {900, 600}, [&]() -> QWidget * {
        return windowWith({900, 600}, [&](QWidget *window) {
            // The order has a date here, so the calendar starts on 12 March and the cancel button
            // offers to remove the date.
            ui::deliveryDialog(window, ui::deliveryPicker(QDate(2026, 3, 10), QDate(2026, 3, 12)), &picked)->open();
        });
    });
}

// Weekends in the theme's error colour, readable on the dark card too, and the
// month arrows drawn in the colour of the calendar's bar.
TEST_F(OrderScreensTest, TheCalendarTakesTheThemesColours)
{
    QDate picked;
    for (const ui::Brightness brightness : {ui::Brightness::light, ui::Brightness::dark}) {
        // Applied before the dialog is built, so that the calendar takes its colours from this
        // theme.
        ui::applyTheme(ui::appTheme(brightness, true));
        const std::unique_ptr<QWidget> window(windowWith({900, 600}, [&](QWidget *parent) {
            ui::deliveryDialog(parent, ui::deliveryPicker(QDate(2026, 3, 10), QDate(2026, 3, 12)), &picked)->open();
        }));
        const auto *calendar = window->findChild<QCalendarWidget *>(QStringLiteral("deliveryCalendar"));
        ASSERT_NE(calendar, nullptr);
        const QColor error = QColor::fromRgba(ui::colorScheme(brightness).error);
        for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            EXPECT_EQ(calendar->weekdayTextFormat(day).foreground().color(), error);
        // The colour of text on the calendar's bar, fully opaque, which the arrows have to share.
        const QRgb onBar = calendar->palette().color(QPalette::HighlightedText).rgb();
        // The names Qt gives to the calendar's own month buttons.
        for (const char *name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
            // Drawn at twice the density, so a 16 pixel arrow has enough solid pixels to compare.
            const QImage arrow =
                calendar->findChild<QToolButton *>(QLatin1String(name))->icon().pixmap({16, 16}, 2).toImage();
            bool drawn = false;
            for (int y = 0; y < arrow.height() && !drawn; ++y)
                for (int x = 0; x < arrow.width() && !drawn; ++x)
                    drawn = arrow.pixel(x, y) == onBar;
            EXPECT_TRUE(drawn) << name;
        }
    }
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
}

// The order page's dialogs in the program's first window and in the smallest
// one its desktop layout takes without scrolling (a list of 300 and an order
// of 640 beside the folded sidebar): no text cut, in either language.
TEST_F(OrderScreensTest, TheDialogsFitTheirTextsInTheFirstAndTheSmallestWindow)
{
    QString text;
    QDate picked;
    // Each call of askMissedLine waits for an answer that this test never gives, so the tasks are
    // kept here until its end.
    std::vector<QCoro::Task<std::optional<ui::MissedLineChoice>>> asked;
    const QStringList missed{QStringLiteral("3 κιβ ζζζ ξξξ 330ml"), QStringLiteral("2 τεμ ψψψ ωωω 1L")};
    // Each entry opens one dialog over the window it gets. Texts are built inside the callbacks,
    // so they come out in the language of the current round.
    const std::pair<const char *, std::function<void(QWidget *)>> dialogs[] = {
        {"check",
         [&](QWidget *window) {
             // All three counts are above zero, which gives the dialog each of its paragraphs
             // along with the quoted lines.
             ui::checkDialog(window, app::i18n::tr(QStringLiteral("Εξαγωγή")), *ui::checkText(2, 1, missed))->open();
         }},
        {"delete_scan", [](QWidget *window) { ui::deleteScanDialog(window)->open(); }},
        {"tax_number",
         [&](QWidget *window) { ui::taxNumberDialog(window, QStringLiteral("Kava Example S.A."), &text)->open(); }},
        {"products", [&](QWidget *window) { ui::productsDialog(window, &text)->open(); }},
        {"delivery",
         [&](QWidget *window) {
             ui::deliveryDialog(window, ui::deliveryPicker(QDate(2026, 3, 10), QDate(2026, 3, 12)), &picked)->open();
         }},
        {"missed_line",
         [&](QWidget *window) {
             // A long line on purpose, so that the dialog has to wrap it.
             asked.push_back(ui::askMissedLine(
                 window, QStringLiteral("Παρακαλώ και 4 κιβώτια από το καινούργιο αναψυκτικό λεμόνι χωρίς ζάχαρη")));
         }},
    };
    const QSize windows[] = {{1440, 900}, {1016, 640}};
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        for (const QSize &size : windows) {
            for (const auto &[name, open] : dialogs) {
                const std::unique_ptr<QWidget> window(windowWith(size, open));
                // For example order_dialog_check_1016x640_ followed by the suffix, so no two shots
                // share a name.
                const QString shot = QStringLiteral("order_dialog_%1_%2x%3_%4")
                                         .arg(QString::fromLatin1(name))
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(suffix);
                const auto *dialog = window->findChild<ui::WindowDialog *>();
                // ASSERT leaves only this callback, so the remaining languages and themes still
                // run.
                ASSERT_TRUE(dialog) << shot.toStdString();
                testsupport::expectShownWhole(*window, *dialog, shot, size);
            }
        }
    });
}

TEST_F(OrderScreensTest, ThePickers)
{
    QList<engine::Item> items;
    // Chosen for the cases a picker has to draw: a name too long for one line, an inactive item,
    // one with an empty aux, and two with no known pieces per box.
    const std::tuple<const char *, const char *, const char *, const char *, double, bool> rows[] = {
        {"B1001", "ΜΠΥΡΑ ΞΑΝΘΙΑ ΦΙΑΛΗ 330ML", "5201", "Ζυθοποιία Βορρά", 24, true},
        {"B1002", "ΜΠΥΡΑ ΞΑΝΘΙΑ ΚΟΥΤΙ 500ML", "5202", "Ζυθοποιία Βορρά", 24, true},
        {"B1003", "ΜΠΥΡΑ ΜΑΥΡΗ ΦΙΑΛΗ 330ML ΣΥΣΚΕΥΑΣΙΑ ΔΩΡΟΥ ΜΕ ΠΟΤΗΡΙ ΚΑΙ ΑΝΟΙΧΤΗΡΙ", "5203", "Μικροζυθοποιία Νότου",
         12, true},
        {"B1004", "ΜΠΥΡΑ ΧΩΡΙΣ ΑΛΚΟΟΛ 330ML", "", "Ζυθοποιία Βορρά", 0, false},
        {"W2001", "ΝΕΡΟ ΦΥΣΙΚΟ ΜΕΤΑΛΛΙΚΟ 500ML", "7001", "Πηγές Ορεινές", 24, true},
        {"W2002", "ΝΕΡΟ ΦΥΣΙΚΟ ΜΕΤΑΛΛΙΚΟ 1,5L", "7002", "Πηγές Ορεινές", 6, true},
        {"W2003", "ΝΕΡΟ ΑΝΘΡΑΚΟΥΧΟ 330ML", "7003", "Πηγές Ορεινές", 0, true},
    };
    // A count of 0 in the table stands for unknown and becomes an empty optional, so it is not
    // taken for a box of no pieces.
    for (const auto &[code, name, aux, supplier, perBox, active] : rows)
        items << engine::Item({.code = QString::fromUtf8(code),
                               .name = QString::fromUtf8(name),
                               .aux = QString::fromUtf8(aux),
                               .supplier = QString::fromUtf8(supplier),
                               .active = active,
                               .piecesPerBox = perBox > 0 ? std::optional<double>(perBox) : std::nullopt});
    const std::shared_ptr<const engine::Catalog> catalog = engine::Catalog::fromItems(items);
    // Names and suppliers come from the catalog and stay Greek in English, so they are given as
    // data.
    QStringList data;
    for (const engine::Item &item : items)
        data << item.name() << item.supplier();
    // Waits until the background search has filled the list.
    const auto filled = [](QWidget *screen) {
        // One picker fills a list and the other a table, so either one having rows ends the wait.
        // The screen is handed back so that the call can wrap the expression that makes it.
        EXPECT_TRUE(QTest::qWaitFor([screen] {
            const auto *list = screen->findChild<QListWidget *>();
            const auto *table = screen->findChild<QTableWidget *>();
            return (list && list->count() > 0) || (table && table->rowCount() > 0);
        }));
        return screen;
    };
    shootAll(
        QStringLiteral("item_picker"), {420, 720},
        [&]() -> QWidget * { return filled(new ui::ItemPicker(catalog, QStringLiteral("νερό"))); }, data);
    // The second name holds markup and the third customer has no code, two cases the list has to
    // cope with.
    const QList<engine::Customer> customers{{QStringLiteral("30.001"), QStringLiteral("Kava Example S.A.")},
                                            {QStringLiteral("30.002"), QStringLiteral("<b>x</b> Bar")},
                                            {QString(), QStringLiteral("Cafe Without Code")}};
    shootAll(QStringLiteral("customer_picker"), {420, 720}, [&]() -> QWidget * {
        return new ui::CustomerPicker(customers, {},
                                      app::i18n::tr(QStringLiteral("Ποιου πελάτη την προηγούμενη παραγγελία;")));
    });
    shootAll(
        QStringLiteral("desk_item_picker"), {1100, 700},
        [&]() -> QWidget * {
            return filled(windowWith({1100, 700}, [&](QWidget *window) {
                ui::DeskItemPicker::open(window, catalog, QStringLiteral("μπύρα"));
                // Ticked before the wait for rows begins, so the shot shows the box checked.
                window->findChild<QCheckBox *>()->setChecked(true);
            }));
        },
        data);
}

TEST_F(OrderScreensTest, TheNotItemsDialog)
{
    // The form in which the lines from SetUp are shown: small letters, with accents and
    // punctuation gone.
    const QStringList data{QStringLiteral("οδος αθηνας 5 πειραιας"), QStringLiteral("τηλ 210 4111111")};
    shootAll(
        QStringLiteral("not_items_dialog"), {900, 600},
        [&]() -> QWidget * {
            return windowWith({900, 600}, [&](QWidget *window) { ui::showNotItems(window, state); });
        },
        data);
    // Removed by their original wording, which leads to the same entries as the folded form. Each
    // change is finished before the next shot, so the dialog opens empty.
    runTask(state.setNotItem(QStringLiteral("Οδός Αθηνάς 5, Πειραιάς"), false));
    runTask(state.setNotItem(QStringLiteral("Τηλ. 210 4111111"), false));
    // With no entries left there is no data to excuse, so the empty dialog may show no Greek at
    // all in English.
    shootAll(QStringLiteral("not_items_dialog_empty"), {900, 600}, [&]() -> QWidget * {
        return windowWith({900, 600}, [&](QWidget *window) { ui::showNotItems(window, state); });
    });
}

// The main road through the real program library, offscreen: the engine host
// loads data/app.so, which starts in demo mode and lists the demo inbox; a mail
// is opened, a row removed and the order exported; the workbook is read back
// by openpyxl. Then, with an items file imported, a pasted text goes the same
// road and leaves its statistics record. A clerk's day by the keyboard alone:
// corrections kept across mails, the row menu, a mail line marked as no item,
// the export, and the question before closing over edits that did not leave.
#include "app/app_state.h"
#include "host_api/host_api.h"
#include "tests/support/shown_widgets.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"
#include "tests/support/python_oracle.h"
#include "tests/support/secret_service.h"
#include "tests/support/xlsx_builder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers a check or duplicate question before an export with its filled
// button: one answer, since answering moves the focus and with it the
// widgets that mark it.
void answerYes(QWidget *root)
{
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (widget->isVisible() && QByteArray(widget->metaObject()->className()) == "ui::WindowDialog")
            for (QPushButton *button : widget->findChildren<QPushButton *>())
                if (button->property("filled").toBool()) {
                    button->click();
                    return;
                }
}

// The item rows of the order workbook: the rows under the header "Κωδικός", as
// code and source line.
QStringList workbookRows(const QString &path)
{
    return testsupport::runPython(QStringLiteral(R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.stdin.readline().strip()).active
rows = list(sheet.iter_rows(values_only=True))
start = next(i for i, row in enumerate(rows) if row[0] == "Κωδικός") + 1
for row in rows[start:]:
    if any(cell is not None for cell in row):
        print(f"{row[0] or ''}|{row[5] or ''}")
)"),
                                  {path});
}

// The shown order table once it holds at least that many rows; null when none
// does within the time an opening order is given.
QTableView *awaitOrderTable(QWidget *window, int rows)
{
    QTableView *table = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            table = testsupport::shownOrderTable(window);
            return table && table->model()->rowCount() >= rows;
        },
        20000);
    return shown ? table : nullptr;
}

class MainRoadTest : public SecretServiceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session->startKeyring());
        ASSERT_TRUE(m_home.isValid());
        m_saved = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CONFIG_HOME")};
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
        QDir(m_home.path()).mkpath(QStringLiteral("Documents"));
        m_programs.addRecorder(QStringLiteral("xdg-open"));
    }
    void TearDown() override
    {
        stop();
        qputenv("HOME", m_saved[0]);
        qputenv("XDG_DATA_HOME", m_saved[1]);
        qputenv("XDG_CONFIG_HOME", m_saved[2]);
    }

    // Starts the program library in a view of the default window size.
    QWidget *startProgram()
    {
        const QByteArray library(APP_LIBRARY);
        const QByteArray assets(APP_ASSETS);
        const UiHostEngineProperties properties{assets.constData(), nullptr, library.constData(), nullptr, 0, nullptr};
        UiHostEngineRef engine = UiHostEngineCreate(&properties);
        m_controller = UiHostViewControllerCreate(1440, 900, engine);
        if (!m_controller)
            return nullptr;
        auto *window = static_cast<QWidget *>(UiHostViewGetNativeWindow(UiHostViewControllerGetView(m_controller)));
        window->show();
        return window;
    }
    void stop()
    {
        if (m_controller)
            UiHostViewControllerDestroy(std::exchange(m_controller, nullptr));
    }

    // Opens the row, removes one order line and exports; the workbook's path.
    QString openChangeAndExport(QWidget *window, QWidget *row, int *rowsLeft)
    {
        QTest::mouseClick(row, Qt::LeftButton);
        QTableView *table = awaitOrderTable(window, 2);
        EXPECT_NE(table, nullptr);
        if (!table)
            return {};
        const int before = table->model()->rowCount();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Delete);
        *rowsLeft = table->model()->rowCount();
        EXPECT_EQ(*rowsLeft, before - 1);
        const QList<QWidget *> exports = testsupport::shownWidgets(window, QStringLiteral("exportButton"));
        EXPECT_EQ(exports.size(), 1);
        if (exports.isEmpty())
            return {};
        m_programs.forgetRecorded(QStringLiteral("xdg-open"));
        static_cast<QPushButton *>(exports[0])->click();
        // Each question before the export answered as it comes, until the workbook opens.
        QStringList opened;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                answerYes(window);
                opened = m_programs.recordedArguments(QStringLiteral("xdg-open"));
                return !opened.isEmpty();
            },
            20000));
        return opened.value(0);
    }

    QString statsPath() const { return m_home.path() + QStringLiteral("/data/Brevanto/stats.json"); }

    // A key pressed as the keyboard gives it: to an open menu, else to the
    // widget that has the focus.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *receiver = QApplication::activePopupWidget();
        QTest::keyClick(receiver ? receiver : QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    // Down through the open menu until the entry is the active one.
    static bool menuTo(const QString &greek)
    {
        for (int presses = 0; presses < 20; ++presses) {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu && menu->activeAction() && menu->activeAction()->text() == greek)
                return true;
            press(Qt::Key_Down);
        }
        return false;
    }
    static std::function<bool(const QWidget *)> text(const QString &shown)
    {
        return [shown](const QWidget *widget) {
            const auto *button = qobject_cast<const QPushButton *>(widget);
            return button && button->text() == shown;
        };
    }
    // What the list's pill says of the entry at the position.
    static QString pillOf(QWidget *window, int position)
    {
        const QList<QWidget *> rows = testsupport::shownWidgets(window, QStringLiteral("mailRow"));
        if (position >= rows.size())
            return {};
        QStringList said;
        for (const QWidget *part : rows[position]->findChildren<QWidget *>())
            if (!part->accessibleName().isEmpty())
                said << part->accessibleName();
        return said.join(u' ');
    }
    // The mail's lines as the pane colours them (the role its lines keep their status in).
    static constexpr int lineMissed = 3;
    static int lineStatus(const QListWidget &lines, const QString &line)
    {
        for (int i = 0; i < lines.count(); ++i)
            if (lines.item(i)->text() == line)
                return lines.item(i)->data(Qt::UserRole).toInt();
        return -1;
    }
    static int firstMissedLine(const QListWidget &lines)
    {
        for (int i = 0; i < lines.count(); ++i)
            if (lines.item(i)->data(Qt::UserRole).toInt() == lineMissed)
                return i;
        return -1;
    }
    // The names met by Tab from the table until the mail list.
    static QStringList tabWay(QWidget *window, QTableView *table)
    {
        QStringList met;
        table->setFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 40; ++presses) {
            QWidget *now = QApplication::focusWidget();
            if (!now || now->objectName() == u"mailList" || !window->isAncestorOf(now))
                break;
            met << (now->objectName().isEmpty() ? now->property("greek").toString() : now->objectName());
            press(Qt::Key_Tab);
        }
        return met;
    }
    // Tab until the focus is where wanted; false when it never gets there.
    static bool tabTo(const std::function<bool(const QWidget *)> &wanted)
    {
        for (int presses = 0; presses < 80; ++presses) {
            if (QApplication::focusWidget() && wanted(QApplication::focusWidget()))
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
    static bool focusNamed(const QString &name)
    {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name;
    }
    static std::function<bool(const QWidget *)> labelled(const QString &greek)
    {
        return [greek](const QWidget *widget) { return widget->property("greek").toString() == greek; };
    }
    static std::function<bool(const QWidget *)> named(const QString &name)
    {
        return [name](const QWidget *widget) { return widget->objectName() == name; };
    }
    static QWidget *shownDialog(QWidget *window)
    {
        for (QWidget *widget : window->findChildren<QWidget *>())
            if (widget->isVisible() && QByteArray(widget->metaObject()->className()) == "ui::WindowDialog")
                return widget;
        return nullptr;
    }

    QTemporaryDir m_home;
    QList<QByteArray> m_saved;
    testsupport::FakePrograms m_programs;
    UiHostViewControllerRef m_controller = nullptr;
};

}  // namespace

TEST_F(MainRoadTest, ADemoMailAndThenAPastedOrderGoOutAsWorkbooks)
{
    QWidget *window = startProgram();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testsupport::shownWidgets(window, QStringLiteral("mailRow")).size() == 6; }, 20000));
    ASSERT_EQ(testsupport::shownWidgets(window, QStringLiteral("desktopHome")).size(), 1);

    int rowsLeft = 0;
    const QString workbook =
        openChangeAndExport(window, testsupport::shownWidgets(window, QStringLiteral("mailRow"))[0], &rowsLeft);
    ASSERT_FALSE(workbook.isEmpty());
    EXPECT_TRUE(workbook.startsWith(m_home.path() + QStringLiteral("/Documents/")));
    EXPECT_EQ(workbookRows(workbook).size(), rowsLeft);
    EXPECT_FALSE(QFile::exists(statsPath()));  // demo mode records nothing
    stop();

    // An items file ends the demo; a pasted text waits among the scans.
    QString scanId;
    {
        app::AppState state;
        testsupport::runTask(state.init());
        const QByteArray items = testsupport::XlsxBuilder()
                                     .sheet({{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή")},
                                             {QStringLiteral("A1"), QStringLiteral("ΟΥΖΟ 700ML")},
                                             {QStringLiteral("A2"), QStringLiteral("ΤΣΙΠΟΥΡΟ 200ML")},
                                             {QStringLiteral("A3"), QStringLiteral("ΚΡΑΣΙ ΛΕΥΚΟ 750ML")}})
                                     .build();
        testsupport::runTask(state.importFile(app::ErpFile::items, QStringLiteral("είδη.xlsx"), items));
        EXPECT_FALSE(state.demoMode());
        scanId = testsupport::runTask(
            state.addText(QStringLiteral("ουζο 700ml 4 τεμ\nτσιπουρο 200ml 6 τεμ\nκρασι λευκο 750ml 2 τεμ")));
    }
    window = startProgram();
    ASSERT_NE(window, nullptr);
    QWidget *scanRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QWidget *> rows = testsupport::shownWidgets(window, QStringLiteral("mailRow"));
            scanRow = rows.size() == 1 ? rows[0] : nullptr;
            return scanRow != nullptr;
        },
        20000));
    const QString second = openChangeAndExport(window, scanRow, &rowsLeft);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, workbook);
    EXPECT_EQ(workbookRows(second).size(), rowsLeft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(statsPath()); }, 10000));
    QFile stats(statsPath());
    ASSERT_TRUE(stats.open(QIODevice::ReadOnly));
    const QJsonArray records = QJsonDocument::fromJson(stats.readAll()).array();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("id")).toString(), scanId);
}

TEST_F(MainRoadTest, TheKeyboardAloneCorrectsAnOrderKeepsItAcrossMailsExportsItAndAsksBeforeClosing)
{
    // A message pasted from Viber beside the demo mails, with a line of an item
    // the catalog lacks.
    {
        // The program's own folders, which are named after it.
        QCoreApplication::setApplicationName(QStringLiteral("Brevanto"));
        app::AppState state;
        testsupport::runTask(state.init());
        testsupport::runTask(state.addText(QStringLiteral("Καλημέρα σας,\nD1001 4 κιβ\nσιροπι καραμελα 1L 2 κιβ\n"
                                                          "λικερ καφε 700ml 3 τεμ\nμπυρα βεργινα 500ml 5 κιβ\n"
                                                          "Ευχαριστώ")));
    }
    QWidget *window = startProgram();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testsupport::shownWidgets(window, QStringLiteral("mailRow")).size() == 7; }, 20000))
        << testsupport::shownWidgets(window, QStringLiteral("mailRow")).size();

    // The pasted message, the newest entry, opens beside the list.
    ASSERT_TRUE(tabTo(named(QStringLiteral("mailList"))));
    press(Qt::Key_Down);
    QTableView *table = awaitOrderTable(window, 3);
    ASSERT_NE(table, nullptr);
    enum Column { code = 0, pieces = 2, boxes = 3, perBox = 4, confidence = 5 };
    const auto cell = [&table](int row, int column) { return table->model()->index(row, column).data().toString(); };

    // Through the rows.
    ASSERT_TRUE(tabTo([table](const QWidget *widget) { return widget == table; }));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(table->currentIndex().row(), 1);

    // A quantity, and back on the row.
    ASSERT_TRUE(tabTo(labelled(QStringLiteral("Ποσότητα"))));
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([] { return focusNamed(QStringLiteral("askField")); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownDialog(window); }));
    EXPECT_EQ(QApplication::focusWidget(), table);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(1, pieces) == u"• 7" || cell(1, boxes) == u"• 7"; }))
        << cell(1, pieces).toStdString();
    const QString corrected = cell(1, pieces) == u"• 7" ? cell(1, pieces) : cell(1, boxes);
    const int correctedColumn = cell(1, pieces) == u"• 7" ? pieces : boxes;

    // Another mail and back: the correction waits there, marked in the list.
    ASSERT_TRUE(tabTo(named(QStringLiteral("mailList"))));
    QPointer<QTableView> first(table);
    press(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 20000));
    ASSERT_NE(awaitOrderTable(window, 1), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pillOf(window, 0) == u"με αλλαγές"; })) << pillOf(window, 0).toStdString();
    EXPECT_NE(pillOf(window, 1), QStringLiteral("με αλλαγές"));
    first = testsupport::shownOrderTable(window);
    press(Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 20000));
    table = awaitOrderTable(window, 3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cell(1, correctedColumn), corrected);

    // Another item through the picker, opened by Enter on the row: its search
    // starts from the row's mail line; the second result is taken.
    ASSERT_TRUE(tabTo([table](const QWidget *widget) { return widget == table; }));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return focusNamed(QStringLiteral("deskSearchField")); }));
    const auto *results = shownDialog(window)->findChild<QTableView *>(QStringLiteral("deskItemTable"));
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->model()->rowCount() >= 2; }));
    press(Qt::Key_Down);
    ASSERT_EQ(results->currentIndex().row(), 1);
    const QString picked = results->model()->index(1, 0).data().toString();
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownDialog(window); }));
    EXPECT_EQ(QApplication::focusWidget(), table);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(1, code) == picked; })) << cell(1, code).toStdString();
    EXPECT_EQ(cell(1, confidence), QStringLiteral("100% χειροκίνητα"));

    // Pieces per box of the row's item, from the row's menu.
    press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    ASSERT_TRUE(menuTo(QStringLiteral("Τεμάχια ανά κιβώτιο")));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDialog(window) != nullptr; }));
    // A desktop's window system hands the activation back to the window once
    // the menu has gone; the offscreen one leaves no window active.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitFor([] { return focusNamed(QStringLiteral("askField")); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6"));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownDialog(window); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(1, perBox) == u"6"; })) << cell(1, perBox).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), table);

    // The next row confirmed.
    press(Qt::Key_Down);
    ASSERT_TRUE(tabTo(labelled(QStringLiteral("Σωστό"))));
    press(Qt::Key_Space);
    EXPECT_EQ(cell(2, confidence), QStringLiteral("100% διόρθωση"));
    EXPECT_EQ(QApplication::focusWidget(), table);
    const int rowCount = table->model()->rowCount();

    // The red line of the message marked as no item, from the mail's lines.
    ASSERT_TRUE(tabTo(named(QStringLiteral("mailLines"))));
    auto *lines = qobject_cast<QListWidget *>(QApplication::focusWidget());
    ASSERT_NE(lines, nullptr);
    const int missed = firstMissedLine(*lines);
    ASSERT_GE(missed, 0);
    const QString missedText = lines->item(missed)->text();
    while (lines->currentRow() < missed)
        press(Qt::Key_Down);
    EXPECT_EQ(lines->currentRow(), missed);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDialog(window) != nullptr; }));
    ASSERT_TRUE(tabTo(named(QStringLiteral("missNotItem"))));
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineStatus(*lines, missedText) != lineMissed; }, 10000));
    EXPECT_EQ(table->model()->rowCount(), rowCount);

    // The way of Tab through the order, before the export and after it.
    const QStringList way = tabWay(window, table);
    ASSERT_TRUE(way.startsWith(QStringLiteral("deskTable"))) << way.join(u' ').toStdString();
    ASSERT_TRUE(way.endsWith(QStringLiteral("mailLines"))) << way.join(u' ').toStdString();

    // The export, each question answered with its filled button.
    ASSERT_TRUE(tabTo(named(QStringLiteral("exportButton"))));
    m_programs.forgetRecorded(QStringLiteral("xdg-open"));
    press(Qt::Key_Space);
    QString workbook;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (shownDialog(window) && tabTo([](const QWidget *widget) { return widget->property("filled").toBool(); }))
                press(Qt::Key_Space);
            workbook = m_programs.recordedArguments(QStringLiteral("xdg-open")).value(0);
            return !workbook.isEmpty();
        },
        20000));
    const QStringList exported = workbookRows(workbook);
    EXPECT_EQ(exported.size(), rowCount);
    EXPECT_TRUE(exported.value(1).startsWith(picked + u'|')) << exported.value(1).toStdString();
    // The order's buttons come back once the export has been recorded.
    const auto *exportButton = window->findChild<QWidget *>(QStringLiteral("exportButton"));
    ASSERT_NE(exportButton, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exportButton->isEnabled(); }, 20000));
    EXPECT_EQ(tabWay(window, table), way);

    // A correction on the next mail that does not leave: closing asks first.
    ASSERT_TRUE(tabTo(named(QStringLiteral("mailList"))));
    first = table;
    press(Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 20000));
    table = awaitOrderTable(window, 1);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(tabTo([table](const QWidget *widget) { return widget == table; }));
    press(Qt::Key_Down);
    press(Qt::Key_Delete);
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDialog(window) != nullptr; }));
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(tabTo(text(QStringLiteral("Πίσω στις παραγγελίες"))));
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownDialog(window); }));
    EXPECT_TRUE(window->isVisible());
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDialog(window) != nullptr; }));
    ASSERT_TRUE(tabTo(text(QStringLiteral("Κλείσιμο χωρίς αποστολή"))));
    press(Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
}

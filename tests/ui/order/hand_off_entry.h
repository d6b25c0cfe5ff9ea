#pragma once

// An order handed over from the sibling app, stored as the import stores it,
// and the typing of its products through the order page's dialog.
#include "app/app_state.h"
#include "engine/customers.h"
#include "tests/support/coro.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/window_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {

// The inbox entry of a hand-off for the first customer of the list.
inline mail::MailHeader handOffEntry(app::AppState &state)
{
    const platform::Json claimed = {{"handoff_id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                                    {"customer", {{"name", "Ταβέρνα Θάλασσα"}}}};
    const QString id = runTask(state.addTradeloomOrder(QStringLiteral("code"), claimed, state.customers()->list()[0]));
    const QList<mail::MailHeader> all = state.allMails();
    const auto found =
        std::find_if(all.cbegin(), all.cend(), [&id](const mail::MailHeader &entry) { return entry.id == id; });
    EXPECT_NE(found, all.cend()) << id.toStdString();
    return found == all.cend() ? mail::MailHeader{} : *found;
}

// Types the products into the open products dialog under the window and
// matches them, then waits until the order's message holds them and the
// screens have heard of it.
inline void typeProducts(app::AppState &state, QWidget &window, const app::Order &order, const QString &products)
{
    const qsizetype linesBefore = order.read.lines.size();
    ui::WindowDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = window.findChild<ui::WindowDialog *>(QStringLiteral("productsDialog"))) != nullptr; },
        2000));
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("productsField"))->setPlainText(products);
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Αντιστοίχιση με κατάλογο"))
            button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.read.lines.size() > linesBefore; }, 10000));
    settle(state);
}

}  // namespace testsupport

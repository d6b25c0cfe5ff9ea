#pragma once

// Screens and links that later work supplies. While a slot is empty, the
// control that would reach it stays hidden.
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace app {
class AppState;
struct Order;
}  // namespace app

namespace mail {
struct MailHeader;
}

namespace ui {

class DesktopHome;

struct ScreenSlots {
    // Opens the customer's history page over the context.
    std::function<void(QWidget *context, app::AppState &, QString name, QString code)> customerHistory;
    // Matches the products typed for a handed-off order and appends them.
    std::function<QCoro::Task<>(app::AppState &, std::shared_ptr<app::Order>, QString text)> writeHandOffProducts;
    // Opens the desktop settings dialog at a section (empty: the first).
    std::function<void(QWidget *context, app::AppState &, QString section)> desktopSettings;
    // Asks to delete the desktop window's scan and, when confirmed, deletes it.
    std::function<void(DesktopHome &, mail::MailHeader)> deleteDesktopScan;
    // The phone and tablet settings page, pushed over the context.
    std::function<void(QWidget *context, app::AppState &)> settingsPage;
    // The statistics and the picking-list pages, pushed over the context.
    std::function<void(QWidget *context, app::AppState &)> statsPage;
    std::function<void(QWidget *context, app::AppState &)> pickingPage;
};

// The one set of slots, filled once at start.
ScreenSlots &screenSlots();

}  // namespace ui

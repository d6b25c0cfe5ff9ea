#pragma once

// Screens and links that later work supplies. While a slot is empty, the
// control that would reach it stays hidden.
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace app {
class AppState;
struct Order;
}  // namespace app

namespace services {
class FileDialogs;
class SpeechRecognition;
}  // namespace services

namespace ui {

// What a dictation gave: the spoken customer text and the order lines.
struct VoiceDictation {
    QString customer;
    QStringList lines;
};

struct ScreenSlots {
    // Opens the customer's history page over the context.
    std::function<void(QWidget *context, app::AppState &, QString name, QString code)> customerHistory;
    // Matches the products typed for a handed-off order and appends them.
    std::function<QCoro::Task<>(app::AppState &, std::shared_ptr<app::Order>, QString text)> writeHandOffProducts;
    // Opens the desktop settings dialog at a section (empty: the first).
    std::function<void(QWidget *context, app::AppState &, QString section)> desktopSettings;
    // The phone and tablet settings page, pushed over the context.
    std::function<void(QWidget *context, app::AppState &)> settingsPage;
    // The phone and tablet settings' own pages of the AI and of Pylon.
    std::function<void(QWidget *context, app::AppState &)> aiPage;
    std::function<void(QWidget *context, app::AppState &)> pylonPage;
    // The voice order page pushed over the context; none when it was left without a result.
    std::function<QCoro::Task<std::optional<VoiceDictation>>(QWidget *context)> voiceOrder;
    // Full pages pushed over the context: the statistics and the picking list.
    std::function<void(QWidget *context, app::AppState &)> statistics;
    std::function<void(QWidget *context, app::AppState &)> pickingList;
    // The assistant's page pushed over the context.
    std::function<void(QWidget *context, app::AppState &)> assistant;
    // The offline help, with a note at its top (empty: none).
    std::function<void(QWidget *context, app::AppState &, QString note)> orderHelp;
    // The dialog of the state's found update.
    std::function<void(QWidget *context, app::AppState &)> updateDialog;
    // Asks for a hand-off's transfer code and stores its order; the new scan's id.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, app::AppState &)> importHandOff;
    // The system's file chooser of the host.
    std::function<services::FileDialogs *()> fileDialogs;
    // The host's speech recogniser, shared by every dictation.
    std::function<services::SpeechRecognition *()> speechRecognition;
};

// The one set of slots, filled once at start (ui/screen_registry.h).
ScreenSlots &screenSlots();

}  // namespace ui

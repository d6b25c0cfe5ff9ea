#pragma once

// The desktop window's ways into an order without mail: a hand-off, a repeat,
// a scanner page, a photo or PDF file, a pasted message; and the deletion of a
// scan. Each ends by selecting the new scan or with a message. One runs at a
// time; after every wait a command stops when its window has gone.
#include "mail/mail_types.h"
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ui {

class NewOrderCommands final : public QObject {
    Q_OBJECT

public:
    // What the commands ask of the state.
    struct Inbox {
        std::function<bool()> aiReading;
        std::function<QCoro::Task<std::optional<QString>>()> scanFromScanner;
        std::function<QCoro::Task<QByteArray>(QByteArray photo)> shrink;
        std::function<QCoro::Task<QString>(QByteArray bytes, bool pdf)> addScan;
        std::function<QCoro::Task<QString>(QString text)> addText;
        std::function<QCoro::Task<>(QString id)> deleteScan;
    };
    // What they ask of the window and the system.
    struct Window {
        std::function<QCoro::Task<std::optional<QString>>()> pickFile;
        std::function<QString()> clipboardText;
        std::function<QCoro::Task<>(QString title, QString text)> info;
        std::function<QCoro::Task<bool>(QString title, QString text)> confirmDelete;
        std::function<QCoro::Task<std::optional<QString>>()> pickRepeat;
        std::function<QCoro::Task<std::optional<QString>>()> handOff;
        std::function<std::optional<mail::MailHeader>()> selected;
        std::function<void(std::optional<QString> id)> selectId;
        std::function<void()> clearSelection;
        std::function<void(QString text)> setStatus;
    };

    NewOrderCommands(Inbox inbox, Window window, QObject *parent = nullptr);

    bool busy() const { return m_operation.busy(); }

    QCoro::Task<> handOff();
    QCoro::Task<> repeat();
    QCoro::Task<> scanner();
    QCoro::Task<> scanFile();
    QCoro::Task<> paste();
    // The selected entry when none is given.
    QCoro::Task<> deleteScan(std::optional<mail::MailHeader> entry = std::nullopt);

    // The file-open dialog's filter.
    static QString fileFilter();

signals:
    void busyChanged(bool busy);

private:
    // True when AI reading is on; otherwise says so, without waiting for the dialog.
    bool aiReady();
    // Runs an intake that yields a new scan's id: selects it, or shows its failure.
    QCoro::Task<> intake(QString failureTitle, std::function<QCoro::Task<std::optional<QString>>()> step);
    QCoro::Task<std::optional<QString>> storeFile();
    QCoro::Task<> deleteChosenScan(std::optional<mail::MailHeader> entry);

    Inbox m_inbox;
    Window m_window;
    ScreenOperation m_operation{this, [this] { emit busyChanged(m_operation.busy()); }};
};

}  // namespace ui

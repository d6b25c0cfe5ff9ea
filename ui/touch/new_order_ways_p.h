#pragma once

// The new-order sheet of the phone and tablet homes, without widgets: its
// entries, and the ways they start, each ending by opening the new scan or
// with a snack message. One way runs at a time.
#include "ui/common/screen_operation.h"
#include "ui/common/screen_slots.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ui {

enum class OrderWay { handOff, repeat, scanner, camera, gallery, voice, file, paste };

struct SheetEntry {
    OrderWay way;
    QString title;
    QString subtitle;  // empty: none
    bool operator==(const SheetEntry &) const = default;
};

// The scanner on the desktop; the camera, the gallery and dictation elsewhere;
// translated.
QList<SheetEntry> sheetEntries(bool isDesktop);
// The line under the entries that points to sharing into the program; translated.
QString shareHint();

// The extensions a scan's file may have, for the file chooser; and those of the gallery's images.
QString scanFileFilter();
QString imageFileFilter();

class NewOrderWays final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<bool()> aiReading;
        // Says how to turn photo reading on; not awaited.
        std::function<void()> explainAiReading;
        std::function<QCoro::Task<std::optional<QString>>()> handOff;
        std::function<QCoro::Task<std::optional<QString>>()> repeat;
        std::function<QCoro::Task<std::optional<QString>>()> scanner;
        // The photo's bytes; none when nothing was taken or chosen.
        std::function<QCoro::Task<std::optional<QByteArray>>(bool camera)> pickImage;
        std::function<QCoro::Task<std::optional<VoiceDictation>>()> dictate;
        std::function<QCoro::Task<std::optional<QString>>()> pickFile;
        std::function<QString()> clipboardText;
        std::function<QCoro::Task<QByteArray>(QByteArray photo)> shrink;
        std::function<QCoro::Task<QString>(QByteArray bytes, bool pdf)> addScan;
        std::function<QCoro::Task<QString>(QString text)> addText;
        std::function<QCoro::Task<QString>(QString customer, QStringList lines)> addVoice;
        std::function<void(QString id)> open;
        std::function<void(QString text)> snack;
    };

    explicit NewOrderWays(Hooks hooks, QObject *parent = nullptr);

    bool busy() const { return m_operation.busy(); }
    // Nothing while another way runs.
    QCoro::Task<> run(OrderWay way);
    // True when photos can be read; otherwise explains, without waiting.
    bool aiReady();

signals:
    void busyChanged(bool busy);

private:
    QCoro::Task<std::optional<QString>> step(OrderWay way);
    QCoro::Task<std::optional<QString>> storePhoto(bool camera);
    QCoro::Task<std::optional<QString>> storeShrunk(QByteArray photo);
    QCoro::Task<std::optional<QString>> storeFile();
    QCoro::Task<std::optional<QString>> storeVoice();
    QCoro::Task<std::optional<QString>> storeClipboard();

    Hooks m_hooks;
    ScreenOperation m_operation{this, [this] { emit busyChanged(m_operation.busy()); }};
};

}  // namespace ui

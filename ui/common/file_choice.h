#pragma once

// The host's file chooser. The plug-ins publish it only after the application
// has started, so it is looked up when a screen needs it.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoroTask>
#include <optional>

namespace services {
class FileDialogs;
}  // namespace services

namespace ui {

// None until the host published one (tests, and a host without plug-ins).
services::FileDialogs *hostFileDialogs();
// The first file chosen; none when the chooser was cancelled, the context is
// gone, or the host has no chooser.
QCoro::Task<std::optional<QString>> chooseOneFile(QPointer<QWidget> context, QString title, QString filter);

}  // namespace ui

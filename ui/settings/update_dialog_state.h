#pragma once

// The update dialog's course: offered, installing, offered again with an error.
#include <QString>

#include <optional>

namespace ui {

class UpdateDialogState {
public:
    bool installing() const { return m_installing; }
    // None while the download has not told its size.
    const std::optional<double> &progress() const { return m_progress; }
    const QString &error() const { return m_error; }
    // Neither button nor Escape closes the dialog while the installation runs.
    bool canClose() const { return !m_installing; }
    bool canInstall() const { return !m_installing; }

    // A new try clears the error of the one before.
    void begin();
    void progressed(double fraction);
    // The installation failed; the dialog is offered again.
    void failed(QString message);

private:
    bool m_installing = false;
    std::optional<double> m_progress;
    QString m_error;
};

}  // namespace ui

#pragma once

// The busy flag and the status line of a page that runs one task at a time.
#include <QString>

namespace ui {

class TaskStatus {
public:
    bool busy() const { return m_busy; }
    const QString &text() const { return m_text; }

    // False while a task runs, so that a second press starts nothing.
    bool begin(const QString &text)
    {
        if (m_busy)
            return false;
        m_busy = true;
        m_text = text;
        return true;
    }
    void end() { m_busy = false; }

    void show(const QString &text) { m_text = text; }
    void succeeded(const QString &text) { m_text = QStringLiteral("✔ ") + text; }
    void failed(const QString &message) { m_text = QStringLiteral("✖ ") + message; }
    void clear() { m_text.clear(); }

private:
    bool m_busy = false;
    QString m_text;
};

}  // namespace ui

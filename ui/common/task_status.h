#pragma once

// The busy flag and the status line of a page that runs one task at a time.
// The line is kept as its Greek template and values, so that it is shown in
// the display language of the moment.
#include <QString>
#include <QStringList>

#include <exception>

namespace ui {

class TaskStatus {
public:
    bool busy() const { return m_busy; }
    QString text() const;

    // False while a task runs, so that a second press starts nothing; the line stays.
    bool begin()
    {
        if (m_busy)
            return false;
        m_busy = true;
        return true;
    }
    void end() { m_busy = false; }

    void show(const QString &greek, const QStringList &values = {}) { set({}, greek, values); }
    // A text made elsewhere, shown as it is.
    void showText(const QString &text) { set({}, QStringLiteral("{0}"), {text}); }
    void succeeded(const QString &greek, const QStringList &values = {}) { set(QStringLiteral("✔ "), greek, values); }
    void failed(const std::exception &error);
    void clear() { set({}, {}, {}); }

private:
    void set(const QString &mark, const QString &greek, const QStringList &values)
    {
        m_mark = mark;
        m_greek = greek;
        m_values = values;
    }

    bool m_busy = false;
    QString m_mark;  // never translated
    QString m_greek;
    QStringList m_values;
};

}  // namespace ui

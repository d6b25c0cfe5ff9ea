#pragma once

// The status line of a page's operations. The line is kept as its Greek
// template and values, so that it is shown in the display language of the
// moment.
#include "base/user_error.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace ui {

class TaskStatus {
public:
    QString text() const;

    void show(const QString &greek, const QStringList &values = {}) { set({}, greek, values); }
    // A text made elsewhere, shown as it is.
    void showText(const QString &text) { set({}, QStringLiteral("{0}"), {text}); }
    void succeeded(const QString &greek, const QStringList &values = {}) { set(QStringLiteral("✔ "), greek, values); }
    void failed(const std::exception &error);
    // What shows an operation's failure on this line.
    std::function<void(const base::UserError &)> failure()
    {
        return [this](const base::UserError &error) { failed(error); };
    }
    void clear() { set({}, {}, {}); }

private:
    void set(const QString &mark, const QString &greek, const QStringList &values)
    {
        m_mark = mark;
        m_greek = greek;
        m_values = values;
    }

    QString m_mark;  // never translated
    QString m_greek;
    QStringList m_values;
};

}  // namespace ui

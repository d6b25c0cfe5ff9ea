#pragma once

// Short messages that float at the bottom of the window for a few seconds,
// optionally with one action. They belong to the window, so a message shown
// as a page closes stays on screen.
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QFrame;
class QWidget;

namespace ui {

inline constexpr std::chrono::milliseconds snackShown{4000};

struct SnackAction {
    QString label;  // translated by the caller
    std::function<void()> run;
};

// A control that snack messages never cover (the ways of passing an order
// on): a message that would lie over it stands above it instead.
void keepClearOfSnacks(QWidget *control);

// Replaces the window's snack message, if any.
void showSnack(QWidget *context, const QString &text, std::optional<SnackAction> action = std::nullopt,
               std::chrono::milliseconds shown = snackShown);

// The message the window shows now; empty when none.
QString shownSnack(const QWidget *context);

// The one message a window shows at a time. The window's first message makes
// its host at the usual pace; a test that needs messages to go quickly gives
// the window a host of its own first. A message asked to stay longer or
// shorter than usual keeps its proportion to the pace.
class SnackHost final : public QObject {
    Q_OBJECT

public:
    explicit SnackHost(QWidget *window, std::chrono::milliseconds usual = snackShown);

private:
    friend void showSnack(QWidget *, const QString &, std::optional<SnackAction>, std::chrono::milliseconds);
    friend QString shownSnack(const QWidget *);

    std::chrono::milliseconds m_usual;
    QPointer<QFrame> m_shown;
};

}  // namespace ui

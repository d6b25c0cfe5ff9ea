// A stand-in application for the runner's tests. With BREVANTO_TEST_RECORD set it
// writes what it received and what it saw of its window into that file, then closes
// the window; with BREVANTO_TEST_REFUSE_CLOSE set as well it refuses the first close.
#include "host_api/app_entry.h"

#include <QCloseEvent>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

// Opens and closes the file for each line, so what was recorded is on disk even if the program
// ends abruptly afterwards. Appending keeps the lines in the order of the calls.
void record(const QByteArray &line)
{
    QFile file(qEnvironmentVariable("BREVANTO_TEST_RECORD"));
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

QByteArray flag(bool value)
{
    return value ? "1" : "0";
}

// Notes whether the window was on the screen when the application was first drawn.
class PaintProbe : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Only the first paint is recorded; later ones come after the window is shown and would say
    // "1".
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::darkCyan);
        if (!m_painted)
            record("first_paint_window_visible=" + flag(window()->isVisible()));
        m_painted = true;
    }

private:
    bool m_painted = false;
};

class CloseRefuser : public QObject {
public:
    using QObject::QObject;

protected:
    // Ignoring the event tells its sender that the close is refused, and returning true keeps the
    // body from handling it and accepting it again. After one refusal later closes pass through,
    // so the program can still end.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close || m_refused)
            return false;
        m_refused = true;
        record("close_refused=1");
        event->ignore();
        return true;
    }

private:
    bool m_refused = false;
};

// Takes its measurements first, because nothing of the window can be relied on once it has closed.
void recordWindowAndClose(QWidget *body)
{
    QWidget *window = body->window();
    const QRect geometry = window->geometry();
    record("title=" + window->windowTitle().toUtf8());
    record("geometry=" + QByteArray::number(geometry.x()) + ',' + QByteArray::number(geometry.y()) + ','
           + QByteArray::number(geometry.width()) + ',' + QByteArray::number(geometry.height()));
    const QRect frame = window->frameGeometry();
    record("frame=" + QByteArray::number(frame.x()) + ',' + QByteArray::number(frame.y()) + ','
           + QByteArray::number(frame.width()) + ',' + QByteArray::number(frame.height()));
    record("ratio=" + QByteArray::number(window->devicePixelRatioF()));
    record("body=" + QByteArray::number(body->width()) + ',' + QByteArray::number(body->height()));
    if (qEnvironmentVariableIsSet("BREVANTO_TEST_REFUSE_CLOSE")) {
        // The filter sits on the body, not on the window, so the refusal works only if the host
        // passes the window's close request on to the body.
        body->installEventFilter(new CloseRefuser(body));
        window->close();
        // close() delivers its event before it returns, so the refusal has already taken effect
        // here.
        record("visible_after_refused_close=" + flag(window->isVisible()));
    }
    window->close();
}

}  // namespace

// Runs before the window is shown and must return for that to happen, so it only records the start
// and leaves the rest to a timer.
int brevanto_app_main(const UiHostAppStart *start)
{
    if (!qEnvironmentVariableIsSet("BREVANTO_TEST_RECORD"))
        return 0;
    auto *body = static_cast<QWidget *>(start->body);
    record("argc=" + QByteArray::number(start->argc));
    // Hex keeps a newline inside an argument from breaking the one-line-per-value format.
    for (int i = 0; i < start->argc; ++i)
        record("arg=" + QByteArray(start->argv[i]).toHex());
    record("assets=" + QByteArray(start->assets_path));
    record("visible_at_entry=" + flag(body->isVisible()));

    auto *probe = new PaintProbe(body);
    // No layout manages the probe, so it is given the body's size by hand.
    probe->resize(body->size());
    auto *poll = new QTimer(body);
    QObject::connect(poll, &QTimer::timeout, body, [body, poll] {
        // Waits until the window is visible and the body sits inside another widget; a body
        // without a parent is its own window, whose title and frame would say nothing about the
        // host's.
        if (!body->window()->isVisible() || body->window() == body)
            return;
        // Stopped first so that events handled during the closing cannot start a second recording.
        poll->stop();
        recordWindowAndClose(body);
    });
    poll->start(10);
    return 0;
}

/*
 * Shows short messages at the bottom of a window, one at a time. showSnack finds or creates the
 * window's SnackHost, removes the message it still holds and puts a new Snack in its place. The
 * snack is a child of the window and closes itself by timer or by its action. It works out its
 * place when created and again when the window is resized, lifting itself above visible controls
 * marked with keepClearOfSnacks.
 */
#include "ui/common/snack_host.h"

#include "ui/common/focus_return_p.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace ui {

namespace {

constexpr const char *snackName = "snackMessage";
constexpr const char *keptClear = "keptClearOfSnacks";
constexpr int snackMargin = 16;
constexpr int snackMaxWidth = 560;

class Snack final : public QFrame {
public:
    Snack(QWidget *window, const QString &text, std::optional<SnackAction> action, std::chrono::milliseconds shown)
        : QFrame(window)
    {
        setObjectName(QLatin1String(snackName));
        setProperty("snack", true);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("snackText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 12, 12);
        layout->addWidget(label, 1);
        if (action) {
            auto *button = new QPushButton(action->label, this);
            button->setProperty("snackAction", true);
            // Dismissed first, so the action starts with the snack already hidden; an empty run
            // just closes it.
            connect(button, &QPushButton::clicked, this, [this, run = action->run] {
                dismiss();
                if (run)
                    run();
            });
            layout->addWidget(button);
        }
        window->installEventFilter(this);
        new FocusReturn(this);
        // With this as the context, the timer lapses if the snack is deleted earlier.
        QTimer::singleShot(shown, this, &Snack::dismiss);
        place();
        show();
        raise();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QFrame::eventFilter(watched, event);
    }

    // Hidden first, so that a focus on its action goes back where it came from.
    void dismiss()
    {
        hide();
        deleteLater();
    }

private:
    void place()
    {
        QWidget *window = parentWidget();
        // A window 400 wide gives 400 - 32 = 368; one 1000 wide gives the full 560, starting at x
        // = 220.
        const int width = std::min(snackMaxWidth, window->width() - 2 * snackMargin);
        // The wrapped text needs more height the narrower it is, so the height is asked for at the
        // chosen width.
        const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
        QRect shown((window->width() - width) / 2, window->height() - height - snackMargin, width, height);
        // Raised above every kept-clear control it would cover, lowest first.
        QList<QRect> kept;
        // The search covers controls at any depth, so each is mapped to window coordinates, which
        // the snack's geometry uses as well.
        for (const QWidget *control : window->findChildren<QWidget *>())
            if (control->property(keptClear).toBool() && control->isVisible())
                kept << QRect(control->mapTo(window, QPoint(0, 0)), control->size());
        std::sort(kept.begin(), kept.end(), [](const QRect &a, const QRect &b) { return a.bottom() > b.bottom(); });
        // A control with its top at 540 moves an overlapping snack's bottom to 524, and the next
        // control is tested against that new position.
        for (const QRect &control : std::as_const(kept))
            if (shown.intersects(control))
                shown.moveBottom(control.top() - snackMargin);
        setGeometry(shown);
    }
};

}  // namespace

SnackHost::SnackHost(QWidget *window, std::chrono::milliseconds usual) : QObject(window), m_usual(usual)
{}

void keepClearOfSnacks(QWidget *control)
{
    control->setProperty(keptClear, true);
}

void showSnack(QWidget *context, const QString &text, std::optional<SnackAction> action,
               std::chrono::milliseconds shown)
{
    QWidget *window = context->window();
    // Direct children only, so the host of a dialog nested under this window is not taken for its
    // own.
    auto *host = window->findChild<SnackHost *>(QString(), Qt::FindDirectChildrenOnly);
    if (!host)
        host = new SnackHost(window);
    if (host->m_shown) {
        host->m_shown->hide();
        delete host->m_shown;
    }
    // Durations scale with the host's usual time: if that is half of snackShown, 6000 ms becomes
    // 3000. Multiplying comes first because an integer division of the two counts would give 0
    // there.
    host->m_shown = new Snack(window, text, std::move(action), shown * host->m_usual.count() / snackShown.count());
}

QString shownSnack(const QWidget *context)
{
    const auto *host = context->window()->findChild<const SnackHost *>(QString(), Qt::FindDirectChildrenOnly);
    // Without a host or a snack there is no label, and the result is an empty string.
    const auto *label =
        host && host->m_shown ? host->m_shown->findChild<QLabel *>(QStringLiteral("snackText")) : nullptr;
    return label ? label->text() : QString();
}

}  // namespace ui

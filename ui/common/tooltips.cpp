#include "ui/common/tooltips.h"

#include "app/storage/translation.h"
#include "app/system/program_info.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace ui {

namespace {

constexpr const char *restProperty = "tooltipRestMs";

// Qt wakes tooltips after one delay for the whole application (the theme's);
// a widget that asks for a longer rest waits the difference before its
// tooltip shows. A widget's own tooltip stays as long as the theme says; an
// item view gets the event again and shows its item's tooltip itself.
class ToolTipTiming final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || event->type() != QEvent::ToolTip || m_replaying)
            return false;
        const auto extra = std::chrono::milliseconds(widget->property(restProperty).toInt()) - tooltipRest;
        const QPointer<QWidget> guarded(widget);
        const QPoint pos = static_cast<QHelpEvent *>(event)->pos();
        const auto show = [this, guarded, pos] {
            if (!guarded)
                return;
            if (!guarded->toolTip().isEmpty()) {
                QToolTip::showText(guarded->mapToGlobal(pos), guarded->toolTip(), guarded, {},
                                   int(tooltipShown.count()));
                return;
            }
            QHelpEvent replay(QEvent::ToolTip, pos, guarded->mapToGlobal(pos));
            m_replaying = true;
            QCoreApplication::sendEvent(guarded, &replay);
            m_replaying = false;
        };
        if (extra.count() > 0) {
            QTimer::singleShot(extra, widget, [guarded, show] {
                if (guarded && guarded->underMouse())
                    show();
            });
            return true;
        }
        if (widget->toolTip().isEmpty())
            return false;
        show();
        return true;
    }

private:
    bool m_replaying = false;
};

ToolTipTiming &timing()
{
    static auto *filter = new ToolTipTiming(qApp);
    return *filter;
}

}  // namespace

QString plainToolTipText(const QString &text)
{
    // As rich text the escaped characters show as written, line breaks kept.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<qt>%1</qt>").arg(escaped);
}

void setToolTipRest(QWidget *widget, std::chrono::milliseconds rest)
{
    widget->setProperty(restProperty, int(rest.count()));
    widget->removeEventFilter(&timing());
    widget->installEventFilter(&timing());
}

void setPlainToolTip(QWidget *widget, const QString &text, std::chrono::milliseconds rest)
{
    widget->setToolTip(text.isEmpty() ? QString() : plainToolTipText(text));
    setToolTipRest(widget, rest);
}

QWidget *tipped(const QString &label, QWidget *control)
{
    const std::optional<QString> sentence = helpSentence(app::i18n::originalLabel(label));
    if (sentence)
        setPlainToolTip(control, app::i18n::trf(*sentence, app::programVersion(), app::supportEmail()));
    return control;
}

QWidget *fullText(const QString &text, QWidget *display)
{
    setPlainToolTip(display, text.trimmed().size() > 9 ? text : QString(), fullTextRest);
    return display;
}

}  // namespace ui

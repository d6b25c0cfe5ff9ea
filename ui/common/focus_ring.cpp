#include "ui/common/focus_ring_p.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

namespace ui {

namespace {

constexpr char ringName[] = "focusRing";
constexpr qreal ringWidth = 2;
constexpr qreal buttonRadius = 10;
constexpr qreal panelRadius = 12;
constexpr qreal filledInset = 3;

// The controls that show their focus their own way, and those the keyboard
// never reaches by Tab (a dialog's barrier holding the focus, a busy dialog).
bool drawsOwnFocus(const QWidget &widget)
{
    return qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget)
           || qobject_cast<const QComboBox *>(&widget) || qobject_cast<const QPlainTextEdit *>(&widget)
           || qobject_cast<const QTextEdit *>(&widget) || qobject_cast<const QCheckBox *>(&widget)
           || qobject_cast<const QRadioButton *>(&widget) || !(widget.focusPolicy() & Qt::TabFocus)
           || widget.isWindow();
}

class Ring final : public QWidget {
public:
    explicit Ring(QWidget *control) : QWidget(control)
    {
        setObjectName(QLatin1String(ringName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        control->installEventFilter(this);
        follow();
        show();
    }
    ~Ring() override
    {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
            follow();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        const QWidget *control = parentWidget();
        const bool button = qobject_cast<const QAbstractButton *>(control) != nullptr;
        const qreal radius = std::min(button ? buttonRadius : panelRadius, height() / 2.0);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const QRectF edge = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
        painter.setPen(QPen(control->palette().color(QPalette::Highlight), ringWidth));
        painter.drawRoundedRect(edge, radius, radius);
        if (control->property("filled").toBool()) {
            painter.setPen(QPen(control->palette().color(QPalette::HighlightedText), ringWidth));
            painter.drawRoundedRect(edge.adjusted(filledInset, filledInset, -filledInset, -filledInset),
                                    std::max<qreal>(0, radius - filledInset), std::max<qreal>(0, radius - filledInset));
        }
    }

private:
    // Over the whole control, above what it holds.
    void follow()
    {
        setGeometry(parentWidget()->rect());
        raise();
    }
};

// Follows the focus as it comes and goes. A control that the pointer gave the
// focus shows none, as the pointer itself shows where the clerk is; the keys
// and the program's own moves of the focus (back to the table after a
// dialog, say) show it.
class RingKeeper final : public QObject {
public:
    explicit RingKeeper(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        auto *control = qobject_cast<QWidget *>(watched);
        if (!control || control == m_ring)
            return false;
        delete m_ring.data();
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (event->type() == QEvent::FocusIn && reason != Qt::MouseFocusReason && !drawsOwnFocus(*control))
            m_ring = new Ring(control);
        return false;
    }

private:
    QPointer<Ring> m_ring;
};

}  // namespace

void installFocusRing()
{
    static RingKeeper *const keeper = new RingKeeper(qApp);
    Q_UNUSED(keeper);
}

QWidget *focusRingOf(const QWidget *control)
{
    return control ? control->findChild<QWidget *>(QLatin1String(ringName), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace ui

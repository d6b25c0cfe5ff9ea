/*
 * Puts two eliding labels in one row, the left one stretching. setTexts fills both and sets their
 * colours anew, so it can be called as often as the texts change.
 */
#include "ui/desktop/status_bar.h"

#include "ui/common/elided_label.h"
#include "ui/common/meaning_colors.h"

#include <QHBoxLayout>

namespace ui {

StatusBar::StatusBar(QWidget *parent) : QWidget(parent), m_left(new ElidedLabel(this)), m_right(new ElidedLabel(this))
{
    setObjectName(QStringLiteral("statusBar"));
    m_left->setObjectName(QStringLiteral("statusLeft"));
    m_right->setObjectName(QStringLiteral("statusRight"));
    m_right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_right->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(16);
    layout->addWidget(m_left, 1);
    layout->addWidget(m_right);
}

void StatusBar::setTexts(const StatusLine &left, const QString &right)
{
    // Read at each call: a changed palette shows in the labels from the next setTexts on. The
    // amber text takes its colour from the warning pill instead.
    const QColor muted = palette().color(QPalette::PlaceholderText);
    m_left->setText(left.text);
    m_left->setColor(left.amber ? statusColors(PillKind::warn, *this).text : muted);
    m_right->setText(right);
    // The catalog's size is short and always shown whole.
    m_right->setMinimumWidth(m_right->sizeHint().width());
    m_right->setColor(muted);
}

}  // namespace ui

#pragma once

// What a clerk would see cut on a screen: a label or a button narrower than its
// text on one line, a wrapping label lower than its lines, a widget standing out
// of its parent. Scrolled content and elided texts are the screens' own choice.
#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace testsupport {

inline QStringList cutTexts(const QWidget &root)
{
    QStringList cut;
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&root))
            continue;
        const QWidget *parent = widget->parentWidget();
        const bool scrolled = parent && qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())
                              && parent == static_cast<const QAbstractScrollArea *>(parent->parentWidget())->viewport();
        if (parent && !scrolled && !parent->rect().contains(widget->geometry()))
            cut << QStringLiteral("out of its parent: ") + widget->objectName();
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty()) {
            const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                : label->sizeHint().width() <= label->width();
            if (!fits)
                cut << label->text();
        }
        if (const auto *button = qobject_cast<const QPushButton *>(widget);
            button && !button->text().isEmpty() && button->sizeHint().width() > button->width())
            cut << button->text();
    }
    return cut;
}

}  // namespace testsupport

#pragma once

// What a clerk would see cut on a screen: a label or a button narrower than its
// text on one line, a wrapping label lower than its lines, a widget standing out
// of its parent. Scrolled content and elided texts are the screens' own choice.
#include "tests/support/screenshot.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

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

// Shoots the window as the named screenshot and expects nothing of the part
// of it cut, naming the shot in each failure.
inline void expectShownWhole(QWidget &window, const QWidget &part, const QString &shot, QSize size = {})
{
    EXPECT_FALSE(saveScreenshot(window, shot, size).isEmpty()) << shot.toStdString();
    const QStringList cut = cutTexts(part);
    EXPECT_TRUE(cut.isEmpty()) << shot.toStdString() << ": " << cut.join(u" | ").toStdString();
}

}  // namespace testsupport

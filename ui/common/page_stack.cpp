/*
 * Stacks pages above a base widget at index 0; pop ignores the base and a widget the stack does
 * not hold, whose index is -1.
 */
#include "ui/common/page_stack.h"

namespace ui {

PageStack::PageStack(QWidget *base, QWidget *parent) : QStackedWidget(parent)
{
    addWidget(base);
}

PageStack *PageStack::of(QWidget *widget)
{
    for (QWidget *at = widget; at; at = at->parentWidget()) {
        if (auto *stack = qobject_cast<PageStack *>(at))
            return stack;
    }
    return nullptr;
}

void PageStack::push(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus(Qt::OtherFocusReason);
}

void PageStack::pop(QWidget *page)
{
    if (indexOf(page) <= 0)
        return;
    removeWidget(page);
    // Deferred because ResultPage::finish pops the page from within its own method.
    page->deleteLater();
}

}  // namespace ui

#pragma once

// Full pages pushed over the screen beneath, each popped with its result.
#include "ui/common/reply.h"

#include <QStackedWidget>

namespace ui {

class PageStack final : public QStackedWidget {
    Q_OBJECT

public:
    explicit PageStack(QWidget *base, QWidget *parent = nullptr);

    // The stack that holds the widget; none when it is on none.
    static PageStack *of(QWidget *widget);

    // Shows the page over the top one and takes it; it is deleted when popped.
    void push(QWidget *page);
    // Removes the page (the top one, or one under it) and deletes it later.
    void pop(QWidget *page);
    int depth() const { return count(); }
};

// A page that gives a result: pop(value) closes it with the value, any other
// end of the page (popped by the host, its stack gone) gives none.
template <typename T>
class ResultPage : public QWidget {
public:
    using QWidget::QWidget;
    ~ResultPage() override { m_reply.resolve(std::nullopt); }

    const Reply<T> &reply() const { return m_reply; }

protected:
    void finish(std::optional<T> value)
    {
        m_reply.resolve(std::move(value));
        if (PageStack *stack = PageStack::of(this))
            stack->pop(this);
    }

private:
    Reply<T> m_reply;
};

}  // namespace ui

#include "ui/session.h"

#include "app/app_state.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/assets.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_page_rules.h"
#include "ui/root_screen.h"

#include <QEvent>

#include <QVBoxLayout>

namespace ui {

Session::Session(std::unique_ptr<app::AppState> state, QWidget *parent)
    : QWidget(parent)
    , m_state(std::move(state))
    , m_root(new Brevanto(*m_state, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    // The screens show at once and follow the start-up and the silent update
    // check as they go.
    platform::runInBackground(m_state->init());
    platform::runInBackground(m_state->checkForUpdate());
    if (parent)
        parent->installEventFilter(this);
}

bool Session::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parentWidget() || event->type() != QEvent::Close || m_closing
        || unsentEdits(m_state->keptOrders().editedOrders(), m_state->allMails()).isEmpty())
        return QWidget::eventFilter(watched, event);
    event->ignore();
    // One question at a time; once it is answered, the next close asks again.
    if (!m_question || !m_question->isVisible())
        platform::runInBackground(askBeforeClosing());
    return true;
}

QCoro::Task<> Session::askBeforeClosing()
{
    const platform::Guard guard(this);
    WindowDialog *dialog = unsentEditsDialog(
        this, unsentEditsText(unsentEdits(m_state->keptOrders().editedOrders(), m_state->allMails())));
    m_question = dialog;
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await guard(reply);
    if (answer != dialogYes)
        co_return;
    m_closing = true;
    window()->close();
}

// The members outlive this body and the children outlive the members, so the
// screens are taken down here, before the state goes.
Session::~Session()
{
    delete m_root;
}

}  // namespace ui

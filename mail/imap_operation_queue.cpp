#include "mail/imap_operation_queue.h"

#include <QMetaObject>

namespace mail {

ImapOperationQueue::Turn::~Turn()
{
    if (m_queue)
        m_queue->release();
}

void ImapOperationQueue::release()
{
    m_busy = false;
    if (m_waiting.empty())
        return;
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    // Taken at once, so nobody who arrives before the resumption runs slips in.
    m_busy = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this, next] {
            m_busy = false;
            next.resume();
        },
        Qt::QueuedConnection);
}

}  // namespace mail

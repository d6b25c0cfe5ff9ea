/*
 * Sets up and winds down the one-thread pool behind SerialWorker.
 */
#include "platform/background_work.h"

namespace platform {

SerialWorker::SerialWorker()
{
    m_pool.setMaxThreadCount(1);
    // A negative timeout keeps the idle thread alive between jobs.
    m_pool.setExpiryTimeout(-1);
}

SerialWorker::~SerialWorker()
{
    m_pool.waitForDone();
}

}  // namespace platform

/*
 * Runs work on one lasting thread and waits for it when destroyed.
 */
#include "app/background_work.h"

namespace app {

SerialWorker::SerialWorker()
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

SerialWorker::~SerialWorker()
{
    m_pool.waitForDone();
}

}  // namespace app

/*
 * Runs the clock measurement on a worker that writes m_nMHz, which is read only after the join.
 */
#include "Utils/CpuSpeedAhead.h"

#include "Utils/OurThread.h"
#include "Utils/SystemUtils.h"

CCpuSpeedAhead::CCpuSpeedAhead()
{
    m_hWorker = StartOurThread([this] { m_nMHz = GetCpuSpeedMHz(); });
}

CCpuSpeedAhead::~CCpuSpeedAhead()
{
    // The worker writes into this object, so it must end first.
    JoinOurThread(m_hWorker);
}

int CCpuSpeedAhead::GetMHz()
{
    // Without a worker, 0 means not yet measured.
    if (m_hWorker)
        JoinOurThread(m_hWorker);
    else if (m_nMHz == 0)
        m_nMHz = GetCpuSpeedMHz();
    return m_nMHz;
}

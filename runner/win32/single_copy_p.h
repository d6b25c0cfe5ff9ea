#pragma once

#include <windows.h>

namespace runner {

// One running copy per user, as on Linux, where the Qt guard keeps it: the first
// start holds "running.lock" in the application's support folder, beside the store
// that two copies must not both write; a later start brings the running copy's
// window forward and ends.
//
// A lock file rather than a named mutex: it is keyed by the store it guards, so two
// copies that would share one store meet at it whatever session or desktop they run
// in, under the same name and in the same place as the Linux guard's lock. Opened
// without sharing, it cannot be opened again while this copy runs; the system
// closes and removes it when the process ends, however it ends, so no claim
// outlives its copy.
class SingleCopy {
public:
    enum class Claim {
        first,       // this copy runs
        handedOver,  // the running copy's window came forward: this one ends
        busy,        // a copy runs but shows no window: this one ends and says so
    };

    SingleCopy() = default;
    ~SingleCopy();

    SingleCopy(const SingleCopy &) = delete;
    SingleCopy &operator=(const SingleCopy &) = delete;

    // Waits a few seconds at most for a copy that is still starting.
    Claim claim();

private:
    HANDLE m_lock = INVALID_HANDLE_VALUE;
};

}  // namespace runner

// The probe of the Windows runner, run under wine: GoogleTest in a per-monitor
// DPI aware process, so that it sees other windows in physical pixels.
#include <windows.h>

#include <gtest/gtest.h>

int wmain(int argc, wchar_t **argv)
{
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

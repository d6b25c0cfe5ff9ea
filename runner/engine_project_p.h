#pragma once

#include "host_api/host_api.h"

#include <string>
#include <vector>

namespace runner {

using HostPath = std::basic_string<UiHostPathChar>;

// What the runner hands the UI engine: paths relative to the program's folder,
// the application's entry and the arguments for it.
struct EngineProject {
    HostPath assetsPath;
    HostPath icuDataPath;
    HostPath appLibraryPath;
    std::string entryPoint;  // empty: the application's default entry
    std::vector<std::string> entryArguments;
};

// The compiled application in the folder "data" beside the program.
inline EngineProject projectForDataFolder()
{
#ifdef _WIN32
    return {L"data\\app_assets", L"data\\icudtl.dat", L"data\\app.so", {}, {}};
#else
    return {"data/app_assets", "data/icudtl.dat", "data/app.so", {}, {}};
#endif
}

}  // namespace runner

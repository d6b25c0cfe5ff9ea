#pragma once

#include <string>
#include <vector>

namespace runner {

// What the runner hands the UI engine: paths relative to the program's folder,
// the application's entry and the arguments for it.
struct EngineProject {
    std::string assetsPath;
    std::string icuDataPath;
    std::string appLibraryPath;
    std::string entryPoint;  // empty: the application's default entry
    std::vector<std::string> entryArguments;
};

// The compiled application in the folder "data" beside the program.
inline EngineProject projectForDataFolder()
{
    return {"data/app_assets", "data/icudtl.dat", "data/app.so", {}, {}};
}

}  // namespace runner

/*
 * Turns an EngineProject into the C structure of the host interface and creates the engine and its
 * view from it.
 */
#include "runner/engine_view_p.h"

#include <iostream>
#include <vector>

namespace runner {

ViewController CreateViewController(const EngineProject &project, int width, int height)
{
    // These pointers borrow the project's strings, so neither the project nor this vector may
    // change before the engine is created.
    std::vector<const char *> argv;
    argv.reserve(project.entryArguments.size());
    for (const std::string &argument : project.entryArguments)
        argv.push_back(argument.c_str());
    const UiHostEngineProperties properties{project.assetsPath.c_str(),     project.icuDataPath.c_str(),
                                            project.appLibraryPath.c_str(), project.entryPoint.c_str(),
                                            static_cast<int>(argv.size()),  argv.data()};

    ViewController controller(UiHostViewControllerCreate(width, height, UiHostEngineCreate(&properties)));
    if (!controller || !UiHostViewControllerGetEngine(controller.get())
        || !UiHostViewControllerGetView(controller.get())) {
        // Leaving here also destroys a controller that lacks its engine or view, through
        // ViewControllerRelease.
        std::cerr << "Failed to create view controller." << std::endl;
        return nullptr;
    }
    return controller;
}

}  // namespace runner

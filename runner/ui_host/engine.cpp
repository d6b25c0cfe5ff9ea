/*
 * Carries one application from its properties to a running entry point and keeps the services its
 * plug-ins publish. create() only checks and copies the properties; run() loads the library and
 * resolves the entry, after which registrar() hands out registrars; startApplication() calls the
 * entry with a view, running first if needed. A resolved entry is what counts as running. Services
 * are looked up by name and destroyed with the engine, newest first.
 */
#include "runner/ui_host/engine_p.h"

#include "runner/ui_host/native_p.h"

#include <QCoreApplication>
#include <QDir>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <iostream>
#include <type_traits>
#include <utility>

namespace ui_host {

namespace {

template <class Char>
QString fromNativePath(const Char *path)
{
    if (!path)
        return {};
    // The compile-time branch drops the conversion that would not compile for the other character
    // type.
    if constexpr (std::is_same_v<Char, wchar_t>)
        return QString::fromWCharArray(path);
    else
        return QString::fromUtf8(path);
}

// Relative paths belong to the program's folder, wherever the program was started from.
QString resolvedPath(const UiHostPathChar *path)
{
    const QString given = fromNativePath(path);
    if (given.isEmpty())
        return {};
    // With the program in /opt/app, "data/../assets" becomes /opt/app/assets; an absolute path is
    // only cleaned.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(given));
}

}  // namespace

std::unique_ptr<Engine> Engine::create(const UiHostEngineProperties &properties)
{
    // Comes first because resolving paths below asks the application object for the program's
    // folder.
    if (!toolkitRuns()) {
        std::cerr << "The UI engine needs a running QApplication." << std::endl;
        return nullptr;
    }
    // A null argument array is accepted only with a count of 0.
    if (!properties.app_library_path || properties.entry_argc < 0
        || (properties.entry_argc > 0 && !properties.entry_argv)) {
        std::cerr << "The UI engine was given no application library or a broken argument list." << std::endl;
        return nullptr;
    }
    std::unique_ptr<Engine> engine(new Engine);
    engine->m_assetsPath = resolvedPath(properties.assets_path);
    engine->m_appLibraryPath = resolvedPath(properties.app_library_path);
    engine->m_entryPoint = properties.entry_point && *properties.entry_point ? QByteArray(properties.entry_point)
                                                                             : QByteArray(UI_HOST_DEFAULT_APP_ENTRY);
    // A null argument becomes an empty string, so the count and the positions of the others stay
    // as given.
    for (int i = 0; i < properties.entry_argc; ++i)
        engine->m_arguments.emplace_back(properties.entry_argv[i] ? properties.entry_argv[i] : "");
    return engine;
}

Engine::~Engine()
{
    // The application library stays loaded: objects it registered with Qt (meta
    // types, statics) may outlive the engine until the process ends.
    destroyServices();
}

bool Engine::run()
{
    // Repeated calls are harmless. After a failure m_entry is still null, so a later call tries
    // again.
    if (isRunning())
        return true;
    m_library.setFileName(m_appLibraryPath);
    if (!m_library.load()) {
        std::cerr << "Cannot load the application library " << m_appLibraryPath.toStdString() << ": "
                  << m_library.errorString().toStdString() << std::endl;
        return false;
    }
    m_entry = reinterpret_cast<UiHostAppEntry>(m_library.resolve(m_entryPoint.constData()));
    if (!m_entry) {
        std::cerr << "The application library " << m_appLibraryPath.toStdString() << " has no entry point "
                  << m_entryPoint.toStdString() << "." << std::endl;
        return false;
    }
    return true;
}

bool Engine::startApplication(View &view)
{
    if (!run())
        return false;
    // Set before the entry runs, so that calls the application makes back into the engine already
    // find the view.
    m_view = &view;
    std::vector<const char *> argv;
    argv.reserve(m_arguments.size());
    for (const std::string &argument : m_arguments)
        argv.push_back(argument.c_str());
    const QByteArray assets = m_assetsPath.toUtf8();
    // The structure, the pointer array and the assets text last only for the call, so the entry
    // must copy what it keeps. The array has no closing null; its length is the count.
    const UiHostAppStart start{reinterpret_cast<UiHostEngineRef>(this), &view, assets.constData(),
                               static_cast<int>(argv.size()), argv.data()};
    if (m_entry(&start) != 0) {
        std::cerr << "The application did not start." << std::endl;
        m_view = nullptr;
        return false;
    }
    return true;
}

UiHostPluginRegistrarRef Engine::registrar(const char *pluginName)
{
    if (!isRunning()) {
        std::cerr << "Cannot get plugin registrar on an engine that isn't running; call Run first." << std::endl;
        return nullptr;
    }
    // The same name gets the same registrar each time, and a null name shares the one for "". Held
    // by pointer, a registrar keeps its address as the map grows.
    auto &registrar = m_registrars[pluginName ? pluginName : ""];
    if (!registrar)
        registrar = std::make_unique<UiHostPluginRegistrar>(UiHostPluginRegistrar{this});
    return registrar.get();
}

void Engine::publish(const char *serviceName, void *service, UiHostServiceDestructor destroy)
{
    const std::string name = serviceName ? serviceName : "";
    auto same = std::find_if(m_services.begin(), m_services.end(), [&](const Service &s) { return s.name == name; });
    if (same != m_services.end()) {
        // The old entry is copied and erased before its destructor runs, so a lookup made from
        // there cannot find the dying object. The newcomer goes to the end of the list, not into
        // the old place, and so is destroyed earlier than services published before it.
        Service replaced = *same;
        m_services.erase(same);
        if (replaced.destroy)
            replaced.destroy(replaced.object);
    }
    m_services.push_back({name, service, destroy});
}

void *Engine::service(const char *serviceName) const
{
    const std::string name = serviceName ? serviceName : "";
    for (const Service &s : m_services)
        if (s.name == name)
            return s.object;
    return nullptr;
}

void Engine::destroyServices()
{
    // Later services may use earlier ones, so they go first.
    while (!m_services.empty()) {
        // Taken off the list before it is destroyed, so its destructor can still look up the
        // earlier services but not itself. Published as A, B, C, they go as C, B, A.
        Service last = m_services.back();
        m_services.pop_back();
        if (last.destroy)
            last.destroy(last.object);
    }
}

void Engine::setNextFrameCallback(UiHostFrameCallback callback, void *userData)
{
    // There is one slot: a callback still waiting is replaced and never called.
    m_frameCallback = callback;
    m_frameCallbackData = userData;
}

void Engine::frameDrawn()
{
    // The slot is emptied before the call, so the callback runs once and may register another for
    // the following frame without having it wiped.
    const UiHostFrameCallback callback = std::exchange(m_frameCallback, nullptr);
    void *userData = std::exchange(m_frameCallbackData, nullptr);
    if (callback)
        callback(userData);
}

void Engine::reloadSystemFonts()
{
#ifndef _WIN32
    // fontconfig rescans its font folders when they changed; the view then lays its
    // text out again with what is installed now.
    FcInitBringUptoDate();
#endif
    // Null before the application starts and again once the view is deleted, since the pointer is
    // guarded.
    if (m_view)
        m_view->relayoutText();
}

}  // namespace ui_host

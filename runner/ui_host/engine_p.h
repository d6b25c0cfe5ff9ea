#pragma once

#include "host_api/app_entry.h"
#include "host_api/host_api.h"
#include "runner/ui_host/view_p.h"

#include <QByteArray>
#include <QLibrary>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui_host {
class Engine;
}

// The registrar handed to plug-ins: which engine they publish into.
struct UiHostPluginRegistrar {
    ui_host::Engine *engine;
};

namespace ui_host {

// One running application: its library, its entry, the plug-ins' services and the
// view it draws into.
class Engine {
public:
    // nullptr (with the reason on standard error) when the properties are unusable
    // or no QApplication runs.
    static std::unique_ptr<Engine> create(const UiHostEngineProperties &properties);
    ~Engine();

    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    bool run();
    bool isRunning() const { return m_entry != nullptr; }

    // Calls the application's entry with the view's body; false when it fails.
    bool startApplication(View &view);

    UiHostPluginRegistrarRef registrar(const char *pluginName);
    void publish(const char *serviceName, void *service, UiHostServiceDestructor destroy);
    void *service(const char *serviceName) const;

    void setNextFrameCallback(UiHostFrameCallback callback, void *userData);
    void frameDrawn();
    void reloadSystemFonts();

private:
    Engine() = default;

    struct Service {
        std::string name;
        void *object;
        UiHostServiceDestructor destroy;
    };
    void destroyServices();

    QString m_assetsPath;
    QString m_appLibraryPath;
    QByteArray m_entryPoint;
    std::vector<std::string> m_arguments;

    QLibrary m_library;
    UiHostAppEntry m_entry = nullptr;
    QPointer<View> m_view;

    std::map<std::string, std::unique_ptr<UiHostPluginRegistrar>> m_registrars;
    std::vector<Service> m_services;

    UiHostFrameCallback m_frameCallback = nullptr;
    void *m_frameCallbackData = nullptr;
};

}  // namespace ui_host

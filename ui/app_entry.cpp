// The application's entry for the UI engine host: fills the main window's body.
#include "host_api/app_entry.h"

#include "app/app_state.h"
#include "host_api/services/file_dialogs.h"
#include "host_api/services/service_lookup.h"
#include "host_api/services/share_sheet.h"
#include "host_api/services/speech_recognition.h"
#include "host_api/services/url_launcher.h"
#include "ui/common/assets.h"
#include "ui/common/host_services.h"
#include "ui/common/screen_slots.h"
#include "ui/screen_registry.h"
#include "ui/session.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

int brevanto_app_main(const UiHostAppStart *start)
{
    // The storage folders are named after the application.
    QCoreApplication::setApplicationName(QStringLiteral("Brevanto"));
    // Set before ui::assetPath() is called below for the company's assets.
    ui::setAssetsFolder(QString::fromUtf8(start->assets_path));
    UiHostEngineRef engine = start->engine;
    // The services are looked up when the function is called, not here. It keeps a copy of the
    // engine reference, as do the two slots below, so the engine must stay valid while they are in
    // use.
    ui::setDispatchServicesLookup([engine] {
        return app::DispatchServices{services::find<services::UrlLauncher>(engine),
                                     services::find<services::ShareSheet>(engine)};
    });
    ui::fillScreenSlots();
    ui::screenSlots().fileDialogs = [engine] { return services::find<services::FileDialogs>(engine); };
    ui::screenSlots().speechRecognition = [engine] { return services::find<services::SpeechRecognition>(engine); };

    // The cast is unchecked: body must be a QWidget, and one without a layout, since Qt does not
    // replace an existing one.
    auto *body = static_cast<QWidget *>(start->body);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::Session(std::make_unique<app::AppState>(app::StateServices{
                                          .companyAssets = ui::assetPath(QStringLiteral("assets/company"))}),
                                      body));
    // Returns once the widgets are in place. The session lives on as a child of body and is
    // deleted with it.
    return 0;
}

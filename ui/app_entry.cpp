// The application's entry for the UI engine host: fills the main window's body.
#include "host_api/app_entry.h"

#include "app/app_state.h"
#include "platform/background.h"
#include "ui/assets.h"
#include "ui/root_screen.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

int brevanto_app_main(const UiHostAppStart *start)
{
    // The storage folders are named after the application.
    QCoreApplication::setApplicationName(QStringLiteral("Brevanto"));
    ui::setAssetsFolder(QString::fromUtf8(start->assets_path));

    auto *body = static_cast<QWidget *>(start->body);
    auto *state = new app::AppState({}, body);
    // The screens show at once and follow the start-up as it goes.
    platform::runInBackground(state->init());

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::Brevanto(*state, body));
    return 0;
}

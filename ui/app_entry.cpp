// The application's entry for the UI engine host: fills the main window's body.
#include "host_api/app_entry.h"

#include "app/app_state.h"
#include "ui/assets.h"
#include "ui/hand_off.h"
#include "ui/session.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

int brevanto_app_main(const UiHostAppStart *start)
{
    // The storage folders are named after the application.
    QCoreApplication::setApplicationName(QStringLiteral("Brevanto"));
    ui::setAssetsFolder(QString::fromUtf8(start->assets_path));
    ui::offerHandOffProducts();

    auto *body = static_cast<QWidget *>(start->body);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::Session(std::make_unique<app::AppState>(), body));
    return 0;
}

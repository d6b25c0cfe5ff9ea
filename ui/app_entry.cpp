// The application's entry for the UI engine host: fills the main window's body.
#include "runner/app_entry.h"

#include <QVBoxLayout>
#include <QWidget>

int brevanto_app_main(const UiHostAppStart *start)
{
    auto *body = static_cast<QWidget *>(start->body);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // The root screen takes this place.
    layout->addWidget(new QWidget(body));
    return 0;
}

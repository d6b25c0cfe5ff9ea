#pragma once

#include "platform/json.h"

#include <QList>
#include <QString>

// What the page of the AI log shows, decided without widgets.
namespace app {

// One entry of the log as a card: a camera for a reading, else a sparkle.
struct AiLogCard {
    bool reading = false;
    QString title;     // the kind
    QString subtitle;  // time · provider · length
    QString text;      // what was sent, to be copied

    bool operator==(const AiLogCard &) const = default;
};

// The cards of the entries (oldest first, as the log gives them), newest first.
// Every value is shown in its text form, whatever its JSON type.
QList<AiLogCard> aiLogCards(const QList<platform::Json> &entries);

// The privacy notice above the cards, in the display language.
QString aiPrivacyNotice(bool localOnly);

}  // namespace app

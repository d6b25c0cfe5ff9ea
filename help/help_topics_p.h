#pragma once

#include "help/help_engine.h"

#include <QByteArray>

namespace help {

// The topics of the table's JSON text, in its order, with the maker's contact
// values in the places the bodies mark ("{site}", "{supportEmail}",
// "{supportPhone}", "{supportPhoneInternational}"). Throws std::runtime_error
// for a table that is not one: the table ships with the program.
QList<HelpEntry> parseHelpTopics(const QByteArray &json);

}  // namespace help

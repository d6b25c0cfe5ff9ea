#pragma once

#include <QString>
#include <QStringView>

#include <exception>

namespace platform {

// The text without one leading type prefix ("Exception: ", "FormatException: "
// or "Bad state: "); a prefix further into the text stays.
QString withoutTypePrefix(QStringView text);

// What a screen shows for a caught failure: our own errors give their message
// (also when a QtConcurrent job wrapped them), any other exception its text
// without a type prefix.
QString userMessage(const std::exception &error);
QString userMessage(std::exception_ptr error);

}  // namespace platform

#pragma once

#include "platform/json.h"

#include <QByteArrayView>

#include <functional>

namespace app {

// Reads a JSON array one element at a time, so that a large one is never held
// as one tree. Calls visit with each element's text exactly as it stands and its
// value, in order. Returns false when the text is not a JSON array (valid UTF-8
// JSON, numbers within range); visit may have been called for the elements
// before the fault.
bool forEachArrayElement(QByteArrayView text, const std::function<void(QByteArrayView, platform::Json &&)> &visit);

}  // namespace app

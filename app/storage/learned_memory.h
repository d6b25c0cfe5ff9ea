#pragma once

#include "engine/learned_store.h"

#include <QByteArray>
#include <QByteArrayView>

namespace app {

// The learned memory as start-up reads it: the store of the documents
// "learned" and "senders", given as their JSON texts (empty when absent).
// Touches nothing but its arguments, so that a worker can build it.
engine::Store learnedMemoryOf(const QByteArray &learnedText, const QByteArray &sendersText);

// The lines of the document "learned" read from its text straight into the
// store's maps, the same as engine::learnedFromJson of the parsed text. That
// reading stays the reference, and it reads the rare document (never one the
// program wrote) whose lines hold lists or objects.
engine::Store::Learned learnedFromText(QByteArrayView text);

}  // namespace app

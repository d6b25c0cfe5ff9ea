#pragma once

#include "mail/attachments.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// What the reading of an order photo or PDF asks a model, and how its answer is read.
namespace ai {

// The system prompt of every reading request, cloud and local.
const QString &readingPrompt();
// The user turn that goes with the file.
inline const QString readingRequest = QStringLiteral("Transcribe this order.");

// The model's answer as a customer (from a "ΠΕΛΑΤΗΣ:" line; the last one
// wins) and the item lines, bullets, fences and blank lines left out.
mail::AiReading parseTranscript(const QString &text);

// A reading fix: the line as AI read it and the item the clerk settled on.
using ReadingFix = std::pair<QString, QString>;

// What the local prompt is told of the company: its frequent products and the
// readings the clerk corrected. Empty when there is neither.
QString ocrHints(const QStringList &products, const QList<ReadingFix> &fixes);

}  // namespace ai

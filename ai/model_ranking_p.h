#pragma once

#include "platform/json.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the model lists of the cloud providers are filtered and ranked, best first.
namespace ai {

// Compared element by element, the first unequal element deciding.
using RankKey = QList<double>;

// The first number in the id ("4.1" in "gpt-4.1-mini"), 0 when it has none.
double modelVersion(const QString &id);
RankKey openAiRank(const QString &id);
RankKey geminiRank(const QString &id);

// The ids of a "/v1/models" reply: the pinned Claude model first, then the rest as received.
QStringList claudeModels(const platform::Json &reply);
// The chat models of an OpenAI (or unknown provider's) list, best first.
QStringList openAiModels(const platform::Json &reply);
// The text-generating Gemini models, stable ones ranked first, previews after them as received.
QStringList geminiModels(const platform::Json &reply);

}  // namespace ai

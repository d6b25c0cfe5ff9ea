#pragma once

#include "mail/attachments.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

// The reading requests of an order photo or PDF.
namespace ai {

class CloudAi;
class LocalAi;

// One cloud reading of the file (a PDF as it is, or a shrunk photo). An empty
// model takes the provider's best; Claude always reads with its pinned model.
// A refusal, like every failure, is a CloudAiError.
QCoro::Task<mail::AiReading> transcribe(CloudAi &cloud, QString provider, QString key, QString model, QByteArray bytes,
                                        bool isPdf);

// The local reading of page images (JPEG), one chat per page in order: the
// item lines of every page, the customer of the first page that names one. A
// failing page fails the whole reading.
QCoro::Task<mail::AiReading> localTranscribe(LocalAi &local, QList<QByteArray> pages, QString hints, QString model);

}  // namespace ai

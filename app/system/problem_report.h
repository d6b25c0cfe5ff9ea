#pragma once

#include "app/storage/settings.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// The problem report for the maker's support: a ZIP with an information text
// and the settings, attached to a new Outlook mail where that can be prepared.
namespace app {

struct ReportFacts {
    QDateTime at;  // local time
    QString installationCode;
    QString mailLabel;  // of the current mail source
    qsizetype catalogItems = 0;
    std::optional<QString> error;
    std::optional<QString> warning;
    QString description;
};

// The information text: program and system, date, installation code, mail
// source, catalog size, the state's error and warning when there are any, and
// the user's description ("-" when empty).
QString reportText(const ReportFacts &facts);

// The settings as the report carries them: JSON indented by one space per
// level. Settings hold no secret; those live in the secret store only.
QString reportSettingsText(const Settings &settings);

struct ReportOutcome {
    QString zipPath;
    QString mail;  // "outlook" when Outlook has the mail ready, else empty
};

// Outlook may have to start first.
inline constexpr std::chrono::minutes outlookTimeLimit{2};

// Saves the ZIP on the Desktop (the temporary folder when there is none) under a
// free name, then has Outlook open a new mail to support with it attached; when
// that fails in any way the ZIP is shown in its folder instead. Only failures to
// write the ZIP raise.
QCoro::Task<ReportOutcome> makeReport(QString info, QString settings, QString description, QString installationCode,
                                      QDateTime at, std::chrono::milliseconds timeLimit = outlookTimeLimit);

}  // namespace app

#include "runner/plugins/url_launcher/url_launcher_plugin.h"

#include "host_api/services/service_lookup.h"
#include "host_api/services/url_launcher.h"

#include <QCoroProcess>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <memory>

namespace plugins {

namespace {

using namespace std::chrono_literals;

constexpr auto composerStartLimit = 5s;
// A mail program that is still open after this long has evidently started.
constexpr auto composerAnswerLimit = 10s;

// Every value is an argument of its own; the recipient travels as a mailto address,
// so that no text can become an option of the tool.
QStringList xdgEmailArguments(const services::MailDraft &draft)
{
    QStringList arguments{QStringLiteral("--utf8")};
    if (!draft.subject.isEmpty())
        arguments << QStringLiteral("--subject") << draft.subject;
    if (!draft.body.isEmpty())
        arguments << QStringLiteral("--body") << draft.body;
    for (const QString &file : draft.attachments)
        arguments << QStringLiteral("--attach") << file;
    if (!draft.to.isEmpty())
        arguments << QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(draft.to, "@"));
    return arguments;
}

class DesktopUrlLauncher final : public services::UrlLauncher {
public:
    bool openUrl(QUrl url) override { return QDesktopServices::openUrl(url); }

    QCoro::Task<bool> composeMail(services::MailDraft draft) override
    {
        // A missing tool is known at once; waiting for it to start would last the whole limit.
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (program.isEmpty())
            co_return false;
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(xdgEmailArguments(draft));
        process->setStandardInputFile(QProcess::nullDevice());
        process->start();
        const bool started = co_await qCoro(*process).waitForStarted(composerStartLimit);
        if (!started)
            co_return false;
        const bool finished = co_await qCoro(*process).waitForFinished(composerAnswerLimit);
        if (finished)
            co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        // Still running: leave the mail program open and let the process go when it ends.
        QProcess *running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        co_return true;
    }
};

}  // namespace

}  // namespace plugins

void UrlLauncherPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar)
{
    services::publish<services::UrlLauncher>(registrar, std::make_unique<plugins::DesktopUrlLauncher>());
}

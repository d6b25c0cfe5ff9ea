#pragma once

#include "mail/mail_source.h"
#include "platform/clock.h"

#include <memory>
#include <optional>

namespace mail {

// The classic Outlook program of this computer, reached through a PowerShell
// script; it reads whatever account Outlook has open. No connection is held:
// every operation is one run of the script.
class OutlookSource : public MailSource {
public:
    // The folder's path ("Top/Sub"), empty for Outlook's default Inbox.
    explicit OutlookSource(QString folder, const platform::Clock &clock = platform::systemClock());

    QString label() const override;
    QCoro::Task<QList<MailHeader>> list(int days) override;
    QCoro::Task<MailRead> read(QString id) override;
    // Flags the message and marks it read.
    QCoro::Task<> markOpened(QString id) override;

private:
    QString m_folder;
    const platform::Clock &m_clock;
};

std::unique_ptr<OutlookSource> createOutlook(QString folder);

// Outlook's folder picker: the chosen folder's path, none when cancelled.
QCoro::Task<std::optional<QString>> pickOutlookFolder();

}  // namespace mail

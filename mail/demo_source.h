#pragma once

#include "mail/mail_source.h"
#include "platform/clock.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace mail {

// The built-in demo inbox: six mails ("m1" to "m6") of the program's resources,
// dated back from the moment the source was built, so that they age while the
// program runs and are fresh again after each reconnection.
class DemoSource : public MailSource {
public:
    explicit DemoSource(const platform::Clock &clock = platform::systemClock());

    QString label() const override { return QStringLiteral("Demo email"); }
    // All six, newest first, whatever the number of days.
    QCoro::Task<QList<MailHeader>> list(int days) override;
    QCoro::Task<MailRead> read(QString id) override;

private:
    struct DemoMail {
        MailHeader header;
        QStringList lines;
    };
    const std::vector<DemoMail> &mails();

    QDateTime m_reference;
    QTimeZone m_zone;
    std::optional<std::vector<DemoMail>> m_mails;
};

}  // namespace mail

#pragma once

#include "mail/mail_source.h"

namespace mail {

// The inbox while no mail account is set: always empty.
class NoMailSource : public MailSource {
public:
    QString label() const override { return QStringLiteral("Χωρίς λογαριασμό email"); }
    QCoro::Task<QList<MailHeader>> list(int days) override;
    QCoro::Task<MailRead> read(QString id) override;
};

}  // namespace mail

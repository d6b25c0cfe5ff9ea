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

// The inbox of an account kind that this build cannot read yet: it says so
// instead of looking empty.
class UnavailableSource : public MailSource {
public:
    explicit UnavailableSource(QString label) : m_label(std::move(label)) {}

    QString label() const override { return m_label; }
    QCoro::Task<QList<MailHeader>> list(int days) override;
    QCoro::Task<MailRead> read(QString id) override;

private:
    QString m_label;
};

}  // namespace mail

#pragma once

#include "mail/mail_source.h"

#include <memory>
#include <utility>
#include <vector>

namespace mail {

// The main account with its extras (the second IMAP account, the message
// relay), read as one inbox. An extra's ids carry its prefix ("2:", "m:"); the
// main source's carry none. It owns its sources: closing it closes them.
class MultiSource : public MailSource {
public:
    using Extra = std::pair<QString, std::unique_ptr<MailSource>>;

    MultiSource(std::unique_ptr<MailSource> primary, std::vector<Extra> extras);

    QString label() const override;
    // From the last list that any source answered: one text per source that
    // failed, and each error of the sources that answered, in their order.
    QList<base::UserText> errors() const override { return m_errors; }
    // The sources one after another, never at once; fails only when all fail,
    // with the main source's error when it failed.
    QCoro::Task<QList<MailHeader>> list(int days) override;
    QCoro::Task<MailRead> read(QString id) override;
    QCoro::Task<> markOpened(QString id) override;
    // Only the main account sends.
    QCoro::Task<> sendOrder(QString to, QString subject, QString body, QString fileName, QByteArray bytes) override;
    QCoro::Task<> close() override;

private:
    // The source of the id, with the id as that source knows it.
    std::pair<MailSource *, QString> route(const QString &id) const;

    // The main source (empty prefix) first, then the extras in their order.
    std::vector<Extra> m_sources;
    QList<base::UserText> m_errors;
};

}  // namespace mail

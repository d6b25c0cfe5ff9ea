#pragma once

// A share sheet for tests that keeps what it was given, or refuses as a system
// without one does.
#include "host_api/services/service_lookup.h"
#include "host_api/services/share_sheet.h"

#include <QList>
#include <QStringList>

namespace testsupport {

class ScriptedShareSheet final : public services::ShareSheet {
public:
    explicit ScriptedShareSheet(bool available) : m_available(available) {}
    bool isAvailable() const override { return m_available; }
    QCoro::Task<> share(QStringList files, QString text, QString subject) override
    {
        if (!m_available)
            throw services::ServiceError(
                QStringLiteral("Η κοινοποίηση αρχείων δεν είναι διαθέσιμη σε αυτό το σύστημα."));
        shared.append({files, text, subject});
        co_return;
    }
    struct Shared {
        QStringList files;
        QString text;
        QString subject;
    };
    QList<Shared> shared;

private:
    bool m_available;
};

}  // namespace testsupport

#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace services {

// The system's share sheet.
class ShareSheet {
public:
    static constexpr const char *serviceName = "share_sheet";
    virtual ~ShareSheet() = default;

    virtual bool isAvailable() const = 0;
    // Hands the files with a text and a subject to the share sheet; raises
    // ServiceError when the system has none or it cannot open.
    virtual QCoro::Task<> share(QStringList files, QString text, QString subject) = 0;
};

}  // namespace services

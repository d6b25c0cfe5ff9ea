#include "runner/plugins/share_sheet/share_sheet_plugin.h"

#include "host_api/services/service_lookup.h"
#include "host_api/services/share_sheet.h"

namespace plugins {

namespace {

// Linux desktops have no share sheet; callers offer the mail program or a folder instead.
class NoShareSheet final : public services::ShareSheet {
public:
    bool isAvailable() const override { return false; }

    QCoro::Task<> share(QStringList, QString, QString) override
    {
        throw services::ServiceError(QStringLiteral("Η κοινοποίηση αρχείων δεν είναι διαθέσιμη σε αυτό το σύστημα."));
        co_return;
    }
};

}  // namespace

}  // namespace plugins

void ShareSheetPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar)
{
    services::publish<services::ShareSheet>(registrar, std::make_unique<plugins::NoShareSheet>());
}

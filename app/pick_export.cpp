/*
 * Builds the picking list as a page or a workbook and passes it on to be saved, opened or shared.
 * Each branch finishes its bytes, file name and target folder first and then waits on one task,
 * whose path or error becomes the coroutine's own.
 */
#include "app/pick_export.h"

#include "app/app_state.h"
#include "app/orders/delivery_date.h"
#include "app/storage/translation.h"
#include "platform/folders.h"

#include <utility>

namespace app {

QCoro::Task<QString> exportPickList(AppState &state, PickDay pick, QString how, DispatchServices services)
{
    // Everything the state knows is taken before the first wait.
    const PerBoxOf perBoxOf = [&state](const QString &code) { return state.perBoxOf(code); };
    if (how == u"print") {
        const QByteArray page = pickHtml(pick, perBoxOf, state.settings().companyName).toUtf8();
        const QString folder = platform::tempDir().value_or(state.outDir());
        QCoro::Task<QString> saving = saveExport(folder, pickFileName(pick.day, QStringLiteral("html")), page);
        co_return co_await std::move(saving);
    }
    DispatchFile file;
    file.name = pickFileName(pick.day, QStringLiteral("xlsx"));
    file.bytes = pickXlsx(pick.lines, perBoxOf);
    file.subject = i18n::tr(QStringLiteral("Λίστα συλλογής")) + u' ' + deliveryDmy(pick.day);
    // No folder stands for the share sheet. An unknown value of how gets the export folder, just
    // as a plain save does.
    const std::optional<QString> folder = how == u"share" ? std::nullopt : std::optional(state.outDir());
    // The file is moved into the task and is not to be used after this line.
    QCoro::Task<QString> handing = saveOrShare(folder, std::move(file), services);
    co_return co_await std::move(handing);
}

}  // namespace app

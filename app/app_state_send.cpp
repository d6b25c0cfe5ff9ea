#include "app/app_state.h"

#include "app/orders/delivery_date.h"
#include "app/orders/order_sending.h"
#include "app/storage/translation.h"
#include "app/storage/write_gate_p.h"
#include "app/system/error_text.h"
#include "app/system/export_files.h"
#include "engine/learned_store_json.h"
#include "mail/demo_source.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

#include <QDir>

namespace app {

std::optional<QString> AppState::lastSendError() const
{
    if (!m_lastSendFailure)
        return std::nullopt;
    return shownMessage(m_lastSendFailure);
}

// Behind the write gate, so that a restore never meets a send half-way.
// Everything comes from the one snapshot taken here: edits made on the page
// while the send is awaited belong to no part of it.
QCoro::Task<SendOutcome> AppState::send(std::shared_ptr<const Order> open, SendWay asked, DispatchServices services)
{
    const platform::Guard guard(this);
    QCoro::Task<WriteGate::Pass> entering = m_writeGate->enter();
    const WriteGate::Pass pass = co_await guard(std::move(entering));
    Order order = *open;
    for (engine::Row &row : order.rows)
        fillTotals(row);
    const SendTexts texts = sendTexts(order, m_settings);
    const QByteArray workbook = orderWorkbook(order, m_settings, texts.customerLabel, afmOf(order),
                                              order.delivery ? deliveryDmy(*order.delivery) : QString());
    m_lastSendFailure = {};

    SendOutcome outcome;
    if (asked == SendWay::exportFile) {
        QCoro::Task<QString> saving = saveExport(outDir(), texts.fileName, workbook);
        QString path = co_await guard(std::move(saving));
        m_lastExportPath = std::move(path);
        outcome.way = QStringLiteral("export");
    } else if (asked == SendWay::send && m_settings.autoSend && !m_settings.officeEmail.isEmpty()
               && !dynamic_cast<const mail::DemoSource *>(m_source.get())) {
        const std::shared_ptr<mail::MailSource> source = m_source;
        try {
            QCoro::Task<> sending =
                source->sendOrder(m_settings.officeEmail, texts.subject, texts.body, texts.fileName, workbook);
            co_await guard(std::move(sending));
            outcome.way = QStringLiteral("sent");
        } catch (const std::exception &) {
            m_lastSendFailure = std::current_exception();
        }
    }
    if (outcome.way.isEmpty()) {
        const QString folder = newDispatchFolder(m_storage.tempDir());
        DispatchFile file{folder,        texts.fileName,        workbook, texts.body, asked == SendWay::share,
                          texts.subject, m_settings.officeEmail};
        std::exception_ptr failure;
        try {
            QCoro::Task<QString> handing = sendWithAttachment(std::move(file), services);
            outcome.way = co_await guard(std::move(handing));
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        // What no program took has no reader to wait for; what one took
        // stays until the next start.
        if (failure) {
            QDir(folder).removeRecursively();
            std::rethrow_exception(failure);
        }
    }

    // The order has left: what follows is bookkeeping, and its failure must not
    // make the clerk send the order a second time.
    try {
        m_sentIds.add(order.header.id);
        QCoro::Task<> recording = recordStat(order, outcome.way, clock().now());
        co_await guard(std::move(recording));
        if (order.customer)
            m_store.rememberCustomer(order.read.fromEmail, *order.customer);
        QCoro::Task<> sentWriting = m_storage.writeJson(QStringLiteral("sent"), idsDocument(m_sentIds));
        co_await guard(std::move(sentWriting));
        QCoro::Task<> sendersWriting =
            m_storage.writeJson(QStringLiteral("senders"), engine::sendersToJson(m_store.senders()));
        co_await guard(std::move(sendersWriting));
    } catch (const std::exception &failure) {
        outcome.warning =
            i18n::trf(QStringLiteral("Η παραγγελία έφυγε, αλλά δεν καταγράφηκε: {0}"), shownMessage(failure));
    }
    notify();
    co_return outcome;
}

}  // namespace app

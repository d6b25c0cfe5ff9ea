#pragma once

#include "app/orders/order.h"
#include "engine/catalog.h"
#include "mail/mail_types.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the assistant reaches of the program: the state it reads and changes,
// and the way its requests leave. Both are interfaces, so that the
// conversation and its tools are tried over fakes and loopback peers.
namespace ai {

class AssistantState {
public:
    virtual ~AssistantState() = default;

    virtual std::shared_ptr<const engine::Catalog> catalog() const = 0;
    // The order the screens show; none while none is open.
    virtual std::shared_ptr<app::Order> currentOrder() const = 0;
    // Scans and mails together, newest first.
    virtual QList<mail::MailHeader> allMails() const = 0;
    virtual bool isOrder(const mail::MailHeader &header) const = 0;
    virtual bool isSent(const QString &id) const = 0;
    // An order handed off from the sibling app: its notes are its contact's details.
    virtual bool isHandOff(const QString &id) const = 0;
    virtual QCoro::Task<mail::MailRead> readMail(QString id) = 0;
    // Opens the entry as the open order and shows it; none when the id is not
    // in the mail list.
    virtual QCoro::Task<std::shared_ptr<app::Order>> openMail(QString id) = 0;
    virtual void fillTotals(engine::Row &row) const = 0;
    // Gives a new row its identity among the open rows, and its totals.
    virtual void adoptRow(engine::Row &row) = 0;
    virtual QCoro::Task<> learn(app::Order order, engine::Row row) = 0;
    // Every screen that shows the state rebuilds.
    virtual void changed() = 0;
    virtual bool localOnly() const = 0;
    virtual bool localThink() const = 0;
    virtual QCoro::Task<> logAi(QString provider, QString kind, QString text) = 0;
    // The local time of the clock's zone.
    virtual QDateTime now() const = 0;
};

class AssistantTransport {
public:
    using OnText = std::function<void(const QString &)>;

    virtual ~AssistantTransport() = default;

    // The reply object of a cloud provider's path.
    virtual QCoro::Task<platform::Json> post(QString provider, QString key, QString path, platform::Json body) = 0;
    virtual QCoro::Task<QStringList> listModels(QString provider, QString key) = 0;
    // One streamed chat with the local model; the reply holds "message".
    virtual QCoro::Task<platform::Json> chat(platform::Json body, OnText onText) = 0;
};

}  // namespace ai

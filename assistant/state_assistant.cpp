/*
 * Connects the assistant to the running application: one class forwards its reads and changes to
 * the application state, the other its requests to the AI clients. The state is held by a weak
 * pointer, because a model's reply can arrive after the state was destroyed; state() then throws,
 * while changed() quietly does nothing. Posts and model listings go to the cloud client, chats to
 * the local one.
 */
#include "assistant/state_assistant.h"

#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "app/app_state.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

#include <QPointer>

namespace ai {

namespace {

class StateOfApp final : public AssistantState {
public:
    StateOfApp(app::AppState &state, ShowOpened show) : m_state(&state), m_show(std::move(show)) {}

    std::shared_ptr<const engine::Catalog> catalog() const override { return state().catalog(); }
    std::shared_ptr<app::Order> currentOrder() const override { return state().currentOrder(); }
    QList<mail::MailHeader> allMails() const override { return state().allMails(); }
    bool isOrder(const mail::MailHeader &header) const override { return state().isOrder(header); }
    bool isSent(const QString &id) const override { return state().sentIds().contains(id); }
    bool isHandOff(const QString &id) const override { return app::AppState::isRepeat(id); }

    // In the coroutines state() throws inside the body, so the error reaches the caller when the
    // task is awaited, not at the call.
    QCoro::Task<mail::MailRead> readMail(QString id) override
    {
        QCoro::Task<mail::MailRead> reading = state().readMail(std::move(id));
        co_return co_await std::move(reading);
    }

    // Gives null when no listed mail has this id or when opening yields no order; setCurrentOrder
    // and the screen's callback are then skipped.
    QCoro::Task<std::shared_ptr<app::Order>> openMail(QString id) override
    {
        const platform::Guard guard(&state());
        // A copy, since the entry is still needed after the wait, when the list it came from is
        // gone.
        std::optional<mail::MailHeader> entry;
        for (const mail::MailHeader &header : state().allMails()) {
            if (header.id == id) {
                entry = header;
                break;
            }
        }
        if (!entry)
            co_return std::shared_ptr<app::Order>();
        QCoro::Task<std::shared_ptr<app::Order>> opening = state().open(*entry);
        std::shared_ptr<app::Order> order = co_await guard(std::move(opening));
        if (!order)
            co_return std::shared_ptr<app::Order>();
        // m_state is used without a check, which relies on the guard ending this work if the state
        // went during the wait. The order becomes the current one before the screen is told, so
        // the callback already finds it in place.
        m_state->setCurrentOrder(order);
        if (m_show)
            m_show(*entry, order);
        co_return order;
    }

    void fillTotals(engine::Row &row) const override { state().fillTotals(row); }
    void adoptRow(engine::Row &row) override { state().adoptRow(row); }

    // Order and row are taken by value, so the task holds its own while it waits.
    QCoro::Task<> learn(app::Order order, engine::Row row) override
    {
        QCoro::Task<> learning = state().learn(std::move(order), std::move(row));
        co_await std::move(learning);
    }

    void changed() override
    {
        // Unlike the methods that go through state(), a notice that comes too late is dropped
        // without an error.
        if (m_state)
            m_state->touch();
    }

    bool localOnly() const override { return state().settings().aiLocalOnly; }
    bool localThink() const override { return state().settings().localThink; }

    QCoro::Task<> logAi(QString provider, QString kind, QString text) override
    {
        QCoro::Task<> logging = state().logAi(std::move(provider), std::move(kind), std::move(text));
        co_await std::move(logging);
    }

    // The clock's time is converted to the clock's own time zone, so dates derived from it follow
    // that zone.
    QDateTime now() const override
    {
        const platform::Clock &clock = state().clock();
        return clock.now().toTimeZone(clock.timeZone());
    }

private:
    // Throws instead of returning null, so the forwarding methods need no check of their own.
    app::AppState &state() const
    {
        if (!m_state)
            throw platform::AppError(QStringLiteral("Η εφαρμογή κλείνει."));
        return *m_state;
    }

    // Becomes null by itself when the application state is destroyed, and does not keep it alive.
    QPointer<app::AppState> m_state;
    ShowOpened m_show;
};

class ClientTransport final : public AssistantTransport {
public:
    ClientTransport(std::shared_ptr<CloudAi> cloud, std::shared_ptr<LocalAi> local)
        : m_cloud(std::move(cloud))
        , m_local(std::move(local))
    {}

    QCoro::Task<platform::Json> post(QString provider, QString key, QString path, platform::Json body) override
    {
        QCoro::Task<platform::Json> posting =
            m_cloud->post(std::move(provider), std::move(key), std::move(path), std::move(body));
        co_return co_await std::move(posting);
    }

    QCoro::Task<QStringList> listModels(QString provider, QString key) override
    {
        QCoro::Task<QStringList> listing = m_cloud->listModels(std::move(provider), std::move(key));
        co_return co_await std::move(listing);
    }

    QCoro::Task<platform::Json> chat(platform::Json body, OnText onText) override
    {
        QCoro::Task<platform::Json> chatting = m_local->chatStream(std::move(body), std::move(onText));
        co_return co_await std::move(chatting);
    }

private:
    // Shared ownership keeps both clients alive for as long as the transport exists.
    std::shared_ptr<CloudAi> m_cloud;
    std::shared_ptr<LocalAi> m_local;
};

}  // namespace

std::unique_ptr<AssistantState> assistantStateOf(app::AppState &state, ShowOpened show)
{
    return std::make_unique<StateOfApp>(state, std::move(show));
}

std::shared_ptr<AssistantTransport> clientTransport(std::shared_ptr<CloudAi> cloud, std::shared_ptr<LocalAi> local)
{
    return std::make_shared<ClientTransport>(std::move(cloud), std::move(local));
}

}  // namespace ai

#include "app/storage/snapshot_writer_p.h"

#include "platform/background.h"
#include "platform/background_work.h"
#include "platform/lifetime_guard.h"

#include <QCoroSignal>

#include <utility>

namespace app {

SnapshotWriter::SnapshotWriter(Storage &storage, WriteGate &gate, QString name, Snapshot snapshot)
    : m_storage(storage)
    , m_gate(gate)
    , m_name(std::move(name))
    , m_snapshot(std::move(snapshot))
{}

SnapshotWriter::~SnapshotWriter()
{
    if (!m_asked && !m_running)
        return;
    platform::runInBackground(m_storage.writeJson(m_name, m_snapshot()()));
    // That write serves the calls waiting for the next round, which would
    // otherwise wait for ever; they hear of it on a later turn of the event loop.
    m_next->done = true;
    emit m_next->landing.landed();
}

QCoro::Task<> SnapshotWriter::write()
{
    const std::shared_ptr<Round> round = m_next;
    m_asked = true;
    if (!m_running)
        platform::runInBackground(runRounds());
    while (!round->done)
        co_await qCoro(&round->landing, &JobLanding::landed);
    if (round->failure)
        std::rethrow_exception(round->failure);
}

QCoro::Task<> SnapshotWriter::runRounds()
{
    const platform::Guard guard(this);
    m_running = true;
    while (m_asked) {
        m_asked = false;
        const std::shared_ptr<Round> round = std::exchange(m_next, std::make_shared<Round>());
        try {
            QCoro::Task<> writing = writeOnce();
            co_await guard(std::move(writing));
        } catch (const platform::Gone &) {
            // The writer went meanwhile and its destructor handed the last state
            // on: the calls this round serves hear of no failure, and the
            // rounds end once they have heard.
        } catch (...) {
            round->failure = std::current_exception();
        }
        round->done = true;
        emit round->landing.landed();
        guard.check();
    }
    m_running = false;
}

QCoro::Task<> SnapshotWriter::writeOnce()
{
    const platform::Guard guard(this);
    QCoro::Task<WriteGate::Pass> entering = m_gate.enter();
    const WriteGate::Pass pass = co_await guard(std::move(entering));
    struct Encoded {
        platform::Json value;
        QByteArray text;
    };
    QCoro::Task<Encoded> encoding = platform::inBackground([build = m_snapshot()] {
        platform::Json value = build();
        QByteArray text = platform::encodeJson(value);
        return Encoded{std::move(value), std::move(text)};
    });
    Encoded encoded = co_await guard(std::move(encoding));
    QCoro::Task<> storing = m_storage.writeEncodedJson(m_name, std::move(encoded.value), std::move(encoded.text));
    co_await guard(std::move(storing));
}

}  // namespace app

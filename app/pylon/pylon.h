#pragma once

#include "app/storage/settings.h"
#include "engine/row.h"
#include "platform/json.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class HttpClient;
}

namespace app {

// The keys of the setting "pylon" with their defaults.
const TextMap &pylonDefaults();
// The defaults with every stored "pylon_" entry that is not empty laid over them.
TextMap effectivePylon(const TextMap &stored);

// The row's quantity as the settings send it: its boxes with "pylon_qty"
// "boxes", else its pieces; none when it has none above zero or no code.
std::optional<double> pylonQuantity(const TextMap &effective, const engine::Row &row);
// The first row that cannot be sent, named in the error; nothing when all can.
void checkPylonRows(const TextMap &effective, const QList<engine::Row> &rows);

// The most remarks a Pylon document or relay order carries, in characters.
inline constexpr qsizetype pylonRemarksLength = 250;

struct PylonLimits {
    std::chrono::milliseconds request{std::chrono::seconds(60)};
    // All requests of one object together (an import of many pages).
    std::optional<std::chrono::milliseconds> whole{};
    // A reply beyond this many bytes is refused: many times a page of a
    // thousand rows with every column.
    qint64 replyBytes = 16 * 1024 * 1024;
};

// The direct link to the Pylon ERP's Connectivity API, for one operation (a
// send, a test or an import). It logs in on its first request and keeps the
// session cookie until it is dropped. Every failure is a PylonError; nothing
// is retried, so an expired session fails as Pylon words it.
class Pylon {
public:
    Pylon(const TextMap &stored, QString password, PylonLimits limits = {});
    ~Pylon();
    Pylon(const Pylon &) = delete;
    Pylon &operator=(const Pylon &) = delete;

    // Whether the screens offer sending to Pylon, on the stored map: in relay
    // mode a document series, else the address, scenario code and user stored.
    static bool ready(const TextMap &stored);
    static bool isBridge(const TextMap &stored);

    const TextMap &settings() const { return m_settings; }
    // The address without trailing "/".
    QString url() const;
    // The address as messages show it: without user name or password.
    QString shownUrl() const;

    QCoro::Task<platform::Json> login();
    // Pylon's message on the accepted order.
    QCoro::Task<QString> sendOrder(QString vat, QList<engine::Row> rows, QString remarks);
    // The sales document; PylonError for a row without code or quantity.
    platform::Json orderData(const QString &vat, const QList<engine::Row> &rows, const QString &remarks) const;
    // One page of the script's rows, from 1.
    QCoro::Task<platform::Json> getData(QString script, int page);
    // All rows of the script, page by page.
    QCoro::Task<QList<platform::Json>> getAll(QString script);

private:
    // What a lost reply means: nothing, or an order that may have been taken.
    enum class Posting { read, order };
    // Posts the operation and reads its reply: the reading runs where the
    // reply is parsed, on a worker thread when it is large, so that nothing in
    // it (a page of rows as JSON text) holds the screen. It gets the reply
    // Pylon accepted, with the password as it must be masked.
    template <typename T>
    using ReplyReader = std::function<T(platform::Json reply, const QString &password)>;
    template <typename T>
    QCoro::Task<T> post(QString operation, platform::Json body, Posting posting, ReplyReader<T> read);
    QCoro::Task<> logInOnce();
    platform::Json getDataBody(const QString &script, int page) const;

    TextMap m_settings;
    QString m_password;
    PylonLimits m_limits;
    std::unique_ptr<platform::HttpClient> m_http;
    std::optional<QString> m_cookie;
    std::optional<QDeadlineTimer> m_wholeEnds;
};

}  // namespace app

/*
 * Builds an order as JSON, posts it to the relay and turns the answer into a text for the user or
 * a PylonError. pylonOrderKey and pylonBridgeOrder prepare the order without any network use;
 * sendPylonBridge and pylonBridgeSetup then add the credential and share postToRelay. That helper
 * deals with lost connections and unreadable bodies, while its two callers interpret the status
 * and the error code. No state is kept between calls, and the coroutines take their arguments by
 * value, so these outlive a suspension.
 */
#include "app/pylon/pylon_relay_p.h"

#include "app/pylon/pylon.h"
#include "app/pylon/pylon_reply_p.h"
#include "app/storage/translation.h"
#include "platform/code_points.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/http_client.h"

#include <cmath>

namespace app {

namespace {

// Ten bytes leave 80 bits of the digest. Another length would give an order a different key than
// before, so a repeat of an earlier send would no longer match it.
constexpr qsizetype keyBytes = 10;
constexpr qint64 replyBytes = 1024 * 1024;

// A quantity as a whole number when it is one, else to two decimals.
platform::Json relayQuantity(double quantity)
{
    // 2.346 becomes 234.6, then 235, then 2.35; 1.999 becomes 200, then 2, and leaves as the
    // integer 2.
    const double rounded = std::round(quantity * 100) / 100;
    // The bound lies just under 2^53, so the cast is exact and within qint64. It also keeps out
    // infinity, which passes the truncation test.
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 9e15)
        return static_cast<qint64>(rounded);
    return rounded;
}

// The reply object and its status; a body that is no JSON object fails, and
// a lost connection with the message given.
QCoro::Task<std::pair<int, platform::Json>> postToRelay(PylonRelay relay, QString path, platform::Json body,
                                                        QString unreachable)
{
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    // The paths passed in begin with a slash, so they replace any path the base address has
    // instead of being appended to it.
    request.url = relay.base.resolved(QUrl(path));
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")}};
    request.body = platform::encodeJson(body);
    request.limits.deadline = relay.timeLimit;
    request.limits.maxBodyBytes = replyBytes;
    request.sendOnce = true;
    platform::HttpClient http;
    platform::HttpResponse response;
    try {
        QCoro::Task<platform::HttpResponse> sending = http.send(std::move(request));
        response = co_await std::move(sending);
    } catch (const platform::TimeoutError &) {
        // After a timeout it is unknown whether the relay took the request, so this text does not
        // claim, as the caller's unreachable text for orders does, that nothing was sent.
        throw platform::PylonError(QStringLiteral("Η Kolvex άργησε να απαντήσει. Δοκιμάστε ξανά σε λίγο."));
    } catch (const platform::TransportError &) {
        throw platform::PylonError(unreachable);
    }
    // The status is not judged here: a refusal with a JSON object goes back to the caller, which
    // reads the error code from it. The status is shown just when the body gives nothing to read.
    std::optional<platform::Json> reply = platform::parseJson(response.body);
    if (!reply || !reply->is_object())
        throw platform::PylonError(QStringLiteral("Η Kolvex απάντησε με σφάλμα {0}."),
                                   {QString::number(response.status)});
    co_return std::pair{response.status, std::move(*reply)};
}

// Needs a JSON object, which postToRelay ensures. A missing "ok" counts as null and a 1 or "true"
// is not the boolean, so none of these is taken as success.
bool accepted(int status, const platform::Json &reply)
{
    return status == 200 && reply.value("ok", platform::Json()) == true;
}

// The reply's error code; the status when it names none.
QString errorCode(int status, const platform::Json &reply)
{
    // A reply with status 502 and no error, or a null one, gives the code "502", so callers have
    // something to compare and show.
    const auto error = reply.find("error");
    if (error == reply.end() || error->is_null())
        return QString::number(status);
    return platform::textForm(*error);
}

// The members that both requests share; the callers add their own beside them.
platform::Json body(const PylonRelay &relay, const QString &installationCode)
{
    return {{"token", platform::toUtf8(relay.credential)}, {"d", platform::toUtf8(installationCode)}};
}

}  // namespace

// The same installation and order give the same key on each call, which is what lets a repeat be
// recognised. The bar keeps the parts apart: A1 with 2 and A with 12 would otherwise hash the same
// text.
QString pylonOrderKey(const QString &installationCode, const QString &entryAndNumber)
{
    const QByteArray digest = platform::sha256((installationCode + u'|' + entryAndNumber).toUtf8());
    return QStringLiteral("BV-") + QString::fromLatin1(digest.left(keyBytes).toHex());
}

platform::Json pylonBridgeOrder(const TextMap &stored, const QString &key, const QString &customerCode,
                                const QList<engine::Row> &rows, const QString &remarks, QDate today)
{
    const TextMap effective = effectivePylon(stored);
    if (customerCode.isEmpty())
        throw platform::PylonError(QStringLiteral("Διαλέξτε πελάτη: το Pylon τον βρίσκει από τον κωδικό του."));
    // Must come before the lines are built: pylonQuantity is dereferenced there without a test, so
    // a row without a quantity has to be refused here.
    checkPylonRows(effective, rows);
    if (rows.isEmpty())
        throw platform::PylonError(QStringLiteral("Η παραγγελία δεν έχει είδη."));
    platform::Json order = {{"key", platform::toUtf8(key)},
                            {"series", platform::toUtf8(effective.value(QStringLiteral("pylon_series")))},
                            {"date", platform::toUtf8(today.toString(QStringLiteral("yyyy-MM-dd")))},
                            {"customer", platform::toUtf8(customerCode)},
                            {"branch", platform::toUtf8(effective.value(QStringLiteral("pylon_branch")))}};
    // Payment and remarks are left out when empty, whereas series and branch are sent even as
    // empty texts; the relay may then answer series_required.
    const QString payment = effective.value(QStringLiteral("pylon_payment"));
    if (!payment.isEmpty())
        order["payment"] = platform::toUtf8(payment);
    // The cut counts code points, not UTF-16 units, so an emoji at the limit is not split in half.
    if (!remarks.isEmpty())
        order["remarks"] = platform::toUtf8(platform::firstCodePoints(remarks, pylonRemarksLength));
    platform::Json lines = platform::Json::array();
    for (const engine::Row &row : rows)
        lines.push_back({{"code", platform::toUtf8(row.code)},
                         {"name", platform::toUtf8(row.name)},
                         {"qty", relayQuantity(*pylonQuantity(effective, row))}});
    order["lines"] = std::move(lines);
    return order;
}

QCoro::Task<QString> sendPylonBridge(PylonRelay relay, QString installationCode, platform::Json order)
{
    platform::Json request = body(relay, installationCode);
    request["order"] = std::move(order);
    QCoro::Task<std::pair<int, platform::Json>> posting =
        postToRelay(relay, QStringLiteral("/functions/v1/pylon/order"), std::move(request),
                    QStringLiteral("Χωρίς σύνδεση στο internet: η παραγγελία δεν στάλθηκε."));
    const std::pair<int, platform::Json> answer = co_await std::move(posting);
    const auto &[status, reply] = answer;
    if (accepted(status, reply)) {
        // The key shown is the one the relay confirms, not the one sent; it is blank if the reply
        // lacks it.
        const QString key = platform::textForm(reply.value("key", platform::Json("")));
        // A duplicate is a success as well: the relay already holds the order, so the user gets a
        // text and no error.
        if (reply.value("duplicate", platform::Json()) == true)
            co_return i18n::trf(QStringLiteral("Η παραγγελία είχε ήδη σταλεί ({0}): δεν γράφτηκε δεύτερη φορά."), key);
        co_return i18n::trf(QStringLiteral("Στάλθηκε για το Pylon ({0}, {1} γραμμές). Μπαίνει στο Pylon με την "
                                           "επόμενη εκτέλεση του σεναρίου."),
                            key, platform::textForm(reply.value("lines", platform::Json(""))));
    }
    // From here on the function always throws. Known codes get a text that says what to do; an
    // unknown one, or a bare status such as 500, is shown in the last message.
    const QString code = errorCode(status, reply);
    if (code == QStringLiteral("bridge_not_configured"))
        throw platform::PylonError(QStringLiteral("Η σύνδεση με τα σενάρια του Pylon δεν έχει ενεργοποιηθεί για την "
                                                  "εταιρεία σας. Επικοινωνήστε με την Kolvex."));
    if (code == QStringLiteral("bridge_unavailable"))
        throw platform::PylonError(QStringLiteral("Η βάση για το Pylon δεν απαντά τώρα. Δοκιμάστε ξανά σε λίγο."));
    if (code == QStringLiteral("series_required"))
        throw platform::PylonError(QStringLiteral("Συμπληρώστε τη σειρά παραστατικού στις Ρυθμίσεις → Pylon."));
    if (code == QStringLiteral("customer_required"))
        throw platform::PylonError(QStringLiteral("Διαλέξτε πελάτη."));
    if (code == QStringLiteral("item_code_required") || code == QStringLiteral("invalid_qty"))
        throw platform::PylonError(QStringLiteral("Κάποια γραμμή δεν έχει κωδικό ή ποσότητα."));
    throw platform::PylonError(QStringLiteral("Η παραγγελία δεν έγινε δεκτή ({0})."), {code});
}

QCoro::Task<platform::Json> pylonBridgeSetup(PylonRelay relay, QString installationCode, std::optional<QString> ip,
                                             bool reset)
{
    platform::Json request = body(relay, installationCode);
    // An absent and an empty IP are treated alike. With neither IP nor reset the request carries
    // just the two shared members.
    if (ip && !ip->isEmpty())
        request["ip"] = platform::toUtf8(*ip);
    if (reset)
        request["reset"] = true;
    QCoro::Task<std::pair<int, platform::Json>> posting =
        postToRelay(relay, QStringLiteral("/functions/v1/pylon/setup"), std::move(request),
                    QStringLiteral("Χρειάζεται σύνδεση στο internet."));
    // Not const, unlike in sendPylonBridge, so that the reply can be moved out. The names bound
    // below refer into it and must not be read after that move.
    std::pair<int, platform::Json> answer = co_await std::move(posting);
    const auto &[status, reply] = answer;
    if (accepted(status, reply))
        co_return std::move(answer.second);
    // Unlike with orders, a code that is not one of the two below is not shown; the user gets a
    // general text.
    const QString code = errorCode(status, reply);
    if (code == QStringLiteral("invalid_ip"))
        throw platform::PylonError(QStringLiteral("Η IP δεν είναι σωστή (π.χ. 203.0.113.25)."));
    if (code == QStringLiteral("private_ip"))
        throw platform::PylonError(
            QStringLiteral("Αυτή είναι IP του τοπικού δικτύου. Χρειάζεται η δημόσια IP του server του Pylon "
                           "(ανοίξτε στον server του Pylon τη σελίδα https://ifconfig.me)."));
    throw platform::PylonError(QStringLiteral("Η ενεργοποίηση δεν είναι διαθέσιμη τώρα. Δοκιμάστε ξανά σε λίγο."));
}

}  // namespace app

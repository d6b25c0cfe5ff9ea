/*
 * Turns settings and order rows into JSON requests to Pylon, and its replies into messages or
 * rows. The requests all go through post, which sets the time limit, sends the body and passes the
 * reply through acceptedReply to a reader chosen by the calling method. login keeps the session in
 * m_cookie, and logInOnce must have finished before an order or page body is built, since these
 * dereference the cookie. Readers may run on a worker thread, so they work on captured copies and
 * leave the object alone. Pylon's texts are masked before they enter an error.
 */
#include "app/pylon/pylon.h"

#include "app/pylon/pylon_reply_p.h"
#include "platform/code_points.h"
#include "platform/errors.h"
#include "platform/http_client.h"
#include "platform/http_reply.h"

namespace app {

namespace {

// Both the page size asked for and the measure of a full page: getAll takes a page with fewer rows
// as the last, so the two uses must stay the same number.
constexpr int pageSize = 1000;
// Bounds the loop in getAll, so that a script which keeps sending full, differing pages cannot
// hold it forever. At 1000 rows a page this comes to 500,000 rows.
constexpr int mostPages = 500;

// The JSON library holds text as UTF-8 in std::string, hence the conversion. A key that is not in
// the map gives an empty text.
std::string utf8Setting(const TextMap &effective, const char *key)
{
    return platform::toUtf8(effective.value(QString::fromLatin1(key)));
}

// A text of Pylon's with the password, should Pylon echo it, masked.
QString masked(QString text, const QString &password)
{
    // Replacing an empty text would put the mask between all the characters of the message.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("••••"));
    return text;
}

// Refuses a reply that reports an error: the prefix (a template filled with
// the values), ": " and the reply's message.
void check(const platform::Json &reply, const QString &prefix, QStringList values, const QString &password)
{
    const std::optional<platform::Json> error = pylonFind(reply, u"error");
    if (!error)
        return;
    // An error field may be present and still say that nothing went wrong. Case and outer spaces
    // do not count, so " False " passes as "false" does.
    const QString text = platform::textForm(*error).trimmed().toLower();
    if (text == QStringLiteral("false") || text == QStringLiteral("0") || text == QStringLiteral("none"))
        return;
    // The message takes the next free placeholder, so its number must be read before the message
    // is appended. With no values it is {0}; with the script name as {0} it becomes {1}.
    const QString withMessage = prefix + QStringLiteral(": {%1}").arg(values.size());
    values.append(masked(pylonMessage(reply), password));
    throw platform::PylonError(withMessage, values);
}

// The reply Pylon accepted: JSON, with a status below 400.
platform::Json acceptedReply(const QByteArray &body, int status, const QString &password)
{
    // Stays empty when the body is not JSON. That case is kept apart from an oversized body,
    // because its wording depends on the status.
    std::optional<platform::Json> reply;
    try {
        reply = platform::parseReplyNow(body);
    } catch (const platform::OversizeError &) {
        throw platform::PylonError(QStringLiteral("Η απάντηση του Pylon ήταν υπερβολικά μεγάλη και δεν διαβάστηκε."));
    }
    // An error page is worth showing; an answer that claims success but is no
    // JSON is not to be echoed.
    if (!reply && status < 400)
        throw platform::PylonError(QStringLiteral("Η απάντηση του Pylon δεν διαβάζεται."));
    if (!reply)
        throw platform::PylonError(QStringLiteral("Το Pylon απάντησε με σφάλμα {0}: {1}"),
                                   {QString::number(status), masked(platform::leadingText(body, 300), password)});
    // An error status with a JSON body: Pylon's own message says more than the status number, so
    // that is what the user sees.
    if (status >= 400)
        throw platform::PylonError(QStringLiteral("Pylon: {0}"), {masked(pylonMessage(*reply), password)});
    return std::move(*reply);
}

// What getAll takes of one page.
struct PylonPage {
    // None means that the reply had no list of rows, which getAll treats differently from a list
    // that is empty.
    std::optional<platform::Json> rows;
    std::optional<QByteArray> first;  // the first row written as JSON
    QString message;                  // where the page holds no rows
};

}  // namespace

const TextMap &pylonDefaults()
{
    // Built on the first call and shared afterwards, so callers get a reference that stays valid;
    // effectivePylon changes a copy. Keys with an empty default have no sensible preset and wait
    // for the user's entry.
    static const TextMap defaults = {
        {QStringLiteral("pylon_mode"), QStringLiteral("api")},
        {QStringLiteral("pylon_url"), QStringLiteral("http://localhost:7024")},
        {QStringLiteral("pylon_app"), QStringLiteral("Hercules.MyPylonCommercial")},
        {QStringLiteral("pylon_db"), QString()},
        {QStringLiteral("pylon_apicode"), QString()},
        {QStringLiteral("pylon_user"), QString()},
        {QStringLiteral("pylon_orders"), QStringLiteral("SalesOrders")},
        {QStringLiteral("pylon_series"), QStringLiteral("ΠΑΡ")},
        {QStringLiteral("pylon_branch"), QStringLiteral("Έδρα")},
        {QStringLiteral("pylon_payment"), QString()},
        {QStringLiteral("pylon_qty"), QStringLiteral("pieces")},
        {QStringLiteral("pylon_comments"), QString()},
        {QStringLiteral("pylon_items"), QStringLiteral("Items")},
        {QStringLiteral("pylon_customers"), QStringLiteral("Customers")},
    };
    return defaults;
}

TextMap effectivePylon(const TextMap &stored)
{
    TextMap effective = pylonDefaults();
    for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry) {
        // An empty entry counts as not set: a stored "pylon_series" of "" leaves the default "ΠΑΡ"
        // in force. Keys without the prefix are dropped.
        if (entry.key().startsWith(QStringLiteral("pylon_")) && !entry.value().isEmpty())
            effective.insert(entry.key(), entry.value());
    }
    return effective;
}

std::optional<double> pylonQuantity(const TextMap &effective, const engine::Row &row)
{
    const bool boxes = effective.value(QStringLiteral("pylon_qty")) == QStringLiteral("boxes");
    const std::optional<double> quantity = boxes ? row.boxes : row.pieces;
    // Written as !(x > 0) and not as x <= 0, so that NaN is refused along with zero and negative
    // quantities.
    if (row.code.isEmpty() || !quantity || !(*quantity > 0))
        return std::nullopt;
    return quantity;
}

void checkPylonRows(const TextMap &effective, const QList<engine::Row> &rows)
{
    for (const engine::Row &row : rows) {
        // Uses the same test as orderData does for its quantities, so a row that passes here has a
        // value there. A row without a name is shown by its src text.
        if (!pylonQuantity(effective, row))
            throw platform::PylonError(QStringLiteral("Η γραμμή «{0}» δεν έχει κωδικό ή ποσότητα."),
                                       {row.name.isEmpty() ? row.src : row.name});
    }
}

Pylon::Pylon(const TextMap &stored, QString password, PylonLimits limits)
    : m_settings(effectivePylon(stored))
    , m_password(std::move(password))
    , m_limits(limits)
    , m_http(std::make_unique<platform::HttpClient>())
{
    // The total time runs from construction, not from the first request, so pauses between
    // requests use it up as well.
    if (m_limits.whole)
        m_wholeEnds = QDeadlineTimer(*m_limits.whole);
}

// Defined here because the header just declares HttpClient, and unique_ptr needs the complete type
// to delete it.
Pylon::~Pylon() = default;

bool Pylon::ready(const TextMap &stored)
{
    // In relay mode a series that was never stored counts as its default and is enough, while one
    // stored as empty is not.
    if (isBridge(stored))
        return !stored.value(QStringLiteral("pylon_series"), pylonDefaults().value(QStringLiteral("pylon_series")))
                    .isEmpty();
    // Looks at the stored map, so the default address does not count: until the user has saved
    // one, sending is not offered.
    return !stored.value(QStringLiteral("pylon_url")).isEmpty()
           && !stored.value(QStringLiteral("pylon_apicode")).isEmpty()
           && !stored.value(QStringLiteral("pylon_user")).isEmpty();
}

bool Pylon::isBridge(const TextMap &stored)
{
    return stored.value(QStringLiteral("pylon_mode")) == QStringLiteral("bridge");
}

QString Pylon::url() const
{
    QString address = m_settings.value(QStringLiteral("pylon_url"));
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

QString Pylon::shownUrl() const
{
    const QUrl parsed(url());
    // An address without a scheme can parse as valid and yet have no host: in "user:pw@host",
    // "user" is taken for the scheme. Such addresses go to the manual cut below.
    if (parsed.isValid() && !parsed.host().isEmpty())
        return parsed.adjusted(QUrl::RemoveUserInfo).toString();
    // An address Qt cannot read may still carry "user:password@".
    QString shown = url();
    // The last "@" is the one that ends the login part, as a password may contain "@" itself.
    // "user:pw@host" is cut to "host"; where "://" comes before the "@", the scheme is kept in
    // front.
    const qsizetype at = shown.lastIndexOf(u'@');
    if (at < 0)
        return shown;
    const qsizetype schemeEnd = shown.indexOf(QStringLiteral("://"));
    return (schemeEnd >= 0 && schemeEnd < at ? shown.left(schemeEnd + 3) : QString()) + shown.mid(at + 1);
}

template <typename T>
QCoro::Task<T> Pylon::post(QString operation, platform::Json body, Posting posting, ReplyReader<T> read)
{
    std::chrono::milliseconds limit = m_limits.request;
    bool wholeLimits = false;
    // Reads m_limits.whole without a test, so it may be called just where m_wholeEnds is set,
    // which implies a total limit. Minutes are rounded down but shown as at least 1: 90 seconds
    // and 30 seconds both read as 1.
    const auto tooLong = [this] {
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(*m_limits.whole).count();
        return platform::PylonError(
            QStringLiteral("Η επικοινωνία με το Pylon κράτησε πάνω από {0} λεπτά και σταμάτησε."),
            {QString::number(std::max<qint64>(minutes, 1))});
    };
    if (m_wholeEnds) {
        if (m_wholeEnds->hasExpired())
            throw tooLong();
        const std::chrono::milliseconds left(m_wholeEnds->remainingTime());
        // The shorter limit wins, and the flag remembers which one it was. With 60 seconds per
        // request and 20 left in total, the request gets 20, and a timeout is then reported as the
        // total running out.
        if (left < limit) {
            limit = left;
            wholeLimits = true;
        }
    }
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = QUrl(url() + QStringLiteral("/exesjson/") + operation);
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")}};
    request.body = platform::encodeJson(body);
    request.limits.deadline = limit;
    request.limits.maxBodyBytes = m_limits.replyBytes;
    // Pylon runs on the company's own network, usually without TLS.
    request.allowPlainHttp = true;
    request.sendOnce = true;
    // After a timeout or a broken connection nobody can tell whether Pylon booked the order. The
    // message asks the user to look first, since sending again could book it twice.
    const auto lostOrder = [] {
        return platform::PylonError(
            QStringLiteral("Η απάντηση του Pylon χάθηκε αφού στάλθηκε η παραγγελία: ίσως έχει ήδη καταχωρηθεί. "
                           "Ελέγξτε στο Pylon πριν τη στείλετε ξανά."));
    };

    platform::HttpResponse response;
    try {
        QCoro::Task<platform::HttpResponse> sending = m_http->send(std::move(request));
        response = co_await std::move(sending);
    } catch (const platform::TimeoutError &) {
        // Tested before the total limit: for an order, the doubt whether it was taken matters more
        // than which clock ran out.
        if (posting == Posting::order)
            throw lostOrder();
        if (wholeLimits)
            throw tooLong();
        throw platform::PylonError(QStringLiteral("Το Pylon άργησε πολύ να απαντήσει."));
    } catch (const platform::OversizeError &) {
        throw platform::PylonError(QStringLiteral("Η απάντηση του Pylon ήταν υπερβολικά μεγάλη και δεν διαβάστηκε."));
    } catch (const platform::TransportError &failure) {
        if (posting == Posting::order)
            throw lostOrder();
        // A reply that broke off shows that the server did answer, so the advice about a server
        // that is not running would mislead.
        if (dynamic_cast<const platform::CutShortError *>(&failure))
            throw platform::PylonError(QStringLiteral("Η απάντηση του Pylon διακόπηκε πριν ολοκληρωθεί."));
        throw platform::PylonError(
            QStringLiteral("Δεν απαντά το Pylon στο {0}. Είναι ανοιχτός ο server και ενεργό το Connectivity API "
                           "(Pylon Configurator → Daemons);"),
            {shownUrl()});
    }
    // Read before the call, because the body is moved into the lambda within the same argument
    // list and function arguments have no fixed order of evaluation.
    const qsizetype bytes = response.body.size();
    // The lambda owns the body and has its own copies of the status, password and reader. It does
    // not capture this, which lets it run on another thread.
    auto reading =
        platform::readReply(bytes, [body = std::move(response.body), status = response.status, password = m_password,
                                    read] { return read(acceptedReply(body, status, password), password); });
    co_return co_await std::move(reading);
}

// Logs in anew on each call and replaces the cookie, which suits a connection test; the data
// methods go through logInOnce instead. Missing settings are reported before anything is sent.
QCoro::Task<platform::Json> Pylon::login()
{
    if (m_settings.value(QStringLiteral("pylon_apicode")).isEmpty()
        || m_settings.value(QStringLiteral("pylon_user")).isEmpty()
        || m_settings.value(QStringLiteral("pylon_db")).isEmpty())
        throw platform::PylonError(
            QStringLiteral("Συμπληρώστε στις Ρυθμίσεις → Pylon: κωδικό σεναρίου API, βάση και χρήστη."));
    platform::Json body = {{"username", utf8Setting(m_settings, "pylon_user")},
                           {"password", platform::toUtf8(m_password)},
                           {"apicode", utf8Setting(m_settings, "pylon_apicode")},
                           {"applicationname", utf8Setting(m_settings, "pylon_app")},
                           {"databasealias", utf8Setting(m_settings, "pylon_db")}};
    struct LoggedIn {
        platform::Json reply;
        QString cookie;
    };
    const ReplyReader<LoggedIn> read = [](platform::Json reply, const QString &password) {
        const std::optional<platform::Json> cookie = pylonFind(reply, u"cookie");
        // An accepted reply is not yet a login: without a cookie there is no session, so Pylon's
        // message is raised as the failure.
        if (!cookie)
            throw platform::PylonError(QStringLiteral("Η σύνδεση στο Pylon δεν έγινε: {0}"),
                                       {masked(pylonMessage(reply), password)});
        QString text = platform::textForm(*cookie);
        return LoggedIn{std::move(reply), std::move(text)};
    };
    QCoro::Task<LoggedIn> posting = post(QStringLiteral("elogin"), std::move(body), Posting::read, read);
    LoggedIn loggedIn = co_await std::move(posting);
    // Stored back in the coroutine and not in the reader, and just after success: a failed login
    // leaves m_cookie as it was.
    m_cookie = std::move(loggedIn.cookie);
    co_return std::move(loggedIn.reply);
}

QCoro::Task<> Pylon::logInOnce()
{
    // A present cookie is taken as it is, without asking Pylon whether the session still lives.
    if (m_cookie)
        co_return;
    QCoro::Task<platform::Json> loggingIn = login();
    co_await std::move(loggingIn);
}

platform::Json Pylon::orderData(const QString &vat, const QList<engine::Row> &rows, const QString &remarks) const
{
    // Must come before the loop, which dereferences pylonQuantity for each row; this check throws
    // for a row where that would be empty.
    checkPylonRows(m_settings, rows);
    platform::Json lines = platform::Json::array();
    for (const engine::Row &row : rows)
        lines.push_back(
            {{"CenlItemCode", platform::toUtf8(row.code)}, {"CenlAMeasurementQty", *pylonQuantity(m_settings, row)}});
    platform::Json document = {{"CstmTIN", platform::toUtf8(vat)},
                               {"SeriesCode", utf8Setting(m_settings, "pylon_series")},
                               {"CsbrName", utf8Setting(m_settings, "pylon_branch")},
                               {"Lines", std::move(lines)}};
    // The field is left out altogether when no payment code is set, so Pylon does not receive an
    // empty code.
    const QString payment = m_settings.value(QStringLiteral("pylon_payment"));
    if (!payment.isEmpty())
        document["PmmtCode"] = platform::toUtf8(payment);
    const QString commentsField = m_settings.value(QStringLiteral("pylon_comments"));
    // The setting holds the name of the document field that takes the remarks; without a name they
    // are not sent. The cut counts code points, so 300 characters become the first 250 and no
    // surrogate pair is split.
    if (!commentsField.isEmpty() && !remarks.isEmpty())
        document[platform::toUtf8(commentsField)] =
            platform::toUtf8(platform::firstCodePoints(remarks, pylonRemarksLength));
    return document;
}

QCoro::Task<QString> Pylon::sendOrder(QString vat, QList<engine::Row> rows, QString remarks)
{
    // Built before the login, so a row without code or quantity fails before any request goes out.
    const platform::Json document = orderData(vat, rows, remarks);
    QCoro::Task<> loggingIn = logInOnce();
    co_await std::move(loggingIn);
    // "data" carries the document as JSON text inside a string, not as a nested object, so it is
    // encoded here and once more as part of the body.
    platform::Json body = {{"cookie", platform::toUtf8(*m_cookie)},
                           {"apicode", utf8Setting(m_settings, "pylon_apicode")},
                           {"entitycode", utf8Setting(m_settings, "pylon_orders")},
                           {"data", platform::encodeJson(document).toStdString()}};
    const ReplyReader<QString> read = [](platform::Json reply, const QString &password) {
        check(reply, QStringLiteral("Το Pylon δεν δέχτηκε την παραγγελία"), {}, password);
        return masked(pylonMessage(reply), password);
    };
    QCoro::Task<QString> posting = post(QStringLiteral("postdata"), std::move(body), Posting::order, read);
    co_return co_await std::move(posting);
}

// Needs a cookie: the caller must have awaited logInOnce, as dereferencing an empty optional is
// undefined behaviour.
platform::Json Pylon::getDataBody(const QString &script, int page) const
{
    return {{"cookie", platform::toUtf8(*m_cookie)},
            {"apicode", utf8Setting(m_settings, "pylon_apicode")},
            {"entitycode", platform::toUtf8(script)},
            {"packagenumber", page},
            {"packagesize", pageSize}};
}

QCoro::Task<platform::Json> Pylon::getData(QString script, int page)
{
    QCoro::Task<> loggingIn = logInOnce();
    co_await std::move(loggingIn);
    // Hands the reply on as it came, without check, so an error field reaches the caller as data.
    // getAll does run check on its pages.
    const ReplyReader<platform::Json> read = [](platform::Json reply, const QString &) { return reply; };
    QCoro::Task<platform::Json> posting =
        post(QStringLiteral("getdata"), getDataBody(script, page), Posting::read, read);
    co_return co_await std::move(posting);
}

QCoro::Task<QList<platform::Json>> Pylon::getAll(QString script)
{
    // Takes the script name by copy, since it may run away from this coroutine's thread.
    const ReplyReader<PylonPage> read = [script](platform::Json reply, const QString &password) {
        check(reply, QStringLiteral("Το Pylon δεν έστειλε τα δεδομένα του Script «{0}»"), {script}, password);
        PylonPage page;
        page.rows = pylonRows(reply);
        if (!page.rows)
            page.message = masked(pylonMessage(reply), password);
        else if (!page.rows->empty())
            page.first = platform::encodeJson(page.rows->front());
        return page;
    };
    QList<platform::Json> all;
    std::optional<QByteArray> firstBefore;
    // A script with 2300 rows gives pages of 1000, 1000 and 300, and the short third page ends the
    // loop. With exactly 2000 rows a third request is needed, which comes back empty or without
    // rows.
    for (int number = 1; number <= mostPages; ++number) {
        QCoro::Task<> loggingIn = logInOnce();
        co_await std::move(loggingIn);
        QCoro::Task<PylonPage> fetching =
            post(QStringLiteral("getdata"), getDataBody(script, number), Posting::read, read);
        PylonPage page = co_await std::move(fetching);
        if (!page.rows) {
            // On the first page, missing rows mean that the script failed; on a later one they
            // mean the end, and the rows gathered so far are the result.
            if (number == 1)
                throw platform::PylonError(QStringLiteral("Το Script «{0}» δεν έστειλε γραμμές: {1}"),
                                           {script, page.message});
            break;
        }
        // A script that ignores the page number sends its first page again.
        if (number > 1 && page.first && page.first == firstBefore)
            break;
        const qsizetype count = qsizetype(page.rows->size());
        for (platform::Json &row : *page.rows)
            all.append(std::move(row));
        if (count < pageSize)
            break;
        firstBefore = page.first;
    }
    co_return all;
}

}  // namespace app

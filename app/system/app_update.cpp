/*
 * Finds, checks and installs new versions of the program. checkUpdate fetches the channel's
 * manifest and hands its text to verifyUpdateManifest, which makes an AppUpdate of it only after
 * the signature, the app, the platform and the package fields have passed; isNewer then decides
 * whether it is offered. downloadAndInstall takes that AppUpdate, hashes the package while writing
 * it to disk, and passes it to installPackage only when the hash equals the signed one. The
 * UpdateService given to these steps carries the key, addresses and time limits they work with.
 */
#include "app/system/app_update.h"

#include "app/storage/translation.h"
#include "app/system/maker_service.h"
#include "app/system/update_package_p.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/http_client.h"
#include "platform/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace app {

namespace {

using platform::Json;
using platform::UpdateError;

// Counted in UTF-16 units of the decoded text, not in bytes.
constexpr qsizetype longestManifest = 131072;
constexpr qint64 largestPackage = 300 * 1024 * 1024;

// Points into the object itself, so the result holds only while the object lives unchanged.
const Json *fieldOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<QByteArray> base64Of(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    // By default Qt skips characters outside the base64 alphabet, so damaged text would still
    // decode to some bytes; the abort option refuses it.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(value->get<std::string>()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

// The payload of a manifest whose signature checks out; none otherwise.
std::optional<Json> signedPayload(const QString &text, const QByteArray &key)
{
    const std::optional<Json> outer = platform::parseJson(text.toUtf8());
    if (!outer || !outer->is_object())
        return std::nullopt;
    // The signature covers the decoded payload bytes exactly. Base64 keeps them intact, where
    // nested JSON written out again could get other spacing or key order and no longer match.
    const std::optional<QByteArray> payload = base64Of(fieldOf(*outer, "payload"));
    const std::optional<QByteArray> signature = base64Of(fieldOf(*outer, "signature"));
    if (!payload || !signature || !platform::ed25519Verify(key, *payload, *signature))
        return std::nullopt;
    // Parsed from the very bytes that were verified, so no unsigned field of the outer object
    // reaches the caller.
    std::optional<Json> inner = platform::parseJson(*payload);
    if (!inner || !inner->is_object())
        return std::nullopt;
    return inner;
}

// The whole text has to fit the pattern. Without the anchoring a match anywhere inside would do,
// and 70 hex digits would pass for a digest of 64.
bool matches(const Json *value, const QString &pattern)
{
    if (!value || !value->is_string())
        return false;
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(platform::textForm(*value)).hasMatch();
}

// The parser may hold a whole number as unsigned or signed. 9223372036854775808 read as signed
// would turn negative, so unsigned values are compared unsigned. The low bound must not be
// negative, since the cast would make it huge. 5.0 is a floating value and is refused.
bool isWholeIn(const Json *value, qint64 low, qint64 high)
{
    if (!value || !value->is_number_integer())
        return false;
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>() >= std::uint64_t(low) && value->get<std::uint64_t>() <= std::uint64_t(high);
    return value->get<std::int64_t>() >= low && value->get<std::int64_t>() <= high;
}

bool isForThisApp(const Json &payload, const QString &platform, const UpdateService &service)
{
    const Json *schema = fieldOf(payload, "schema");
    const Json *app = fieldOf(payload, "app");
    const Json *platforms = fieldOf(payload, "platforms");
    const Json *entry =
        platforms && platforms->is_object() ? fieldOf(*platforms, platform.toUtf8().constData()) : nullptr;
    // The schema is compared as a number, so 1 and 1.0 pass while "1" and true do not. The version
    // needs exactly three groups of digits: 2.10.0 passes, 2.10 and 2.10.0-beta do not.
    return schema && schema->is_number() && schema->get<double>() == 1 && app && app->is_string()
           && platform::textForm(*app) == service.appId
           && matches(fieldOf(payload, "version"), QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+"))
           && isWholeIn(fieldOf(payload, "build"), 1, std::numeric_limits<qint64>::max()) && entry
           && entry->is_object();
}

std::optional<QUrl> packageUrl(const Json *value, const QString &platform, const UpdateService &service)
{
    if (!value)
        return std::nullopt;
    const QUrl url(platform::textForm(*value), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Stands in when the address names no port, so an https address without one meets packagePort
    // 443, while one naming 8443 does not.
    const int defaultPort = scheme == u"https" ? 443 : 80;
    // The encoded form keeps escapes such as %2F, and the pattern below allows neither a percent
    // sign nor a further slash, so the file name cannot hide a subfolder.
    const QString path = url.path(QUrl::FullyEncoded);
    const QString ending = platform == u"windows" ? QStringLiteral(".zip") : QStringLiteral(".apk");
    static const QRegularExpression pathForm(
        QRegularExpression::anchoredPattern(QStringLiteral("/brevanto/updates/Brevanto-[A-Za-z0-9.+_-]+")));
    // packageScheme must be given in lower case, because the address's scheme was lowered above
    // and this comparison heeds case.
    const bool fits = url.isValid() && scheme == service.packageScheme
                      && url.host().compare(service.packageHost, Qt::CaseInsensitive) == 0
                      && url.port(defaultPort) == service.packagePort && url.userInfo().isEmpty() && !url.hasQuery()
                      && !url.hasFragment() && pathForm.match(path).hasMatch() && path.endsWith(ending);
    if (!fits)
        return std::nullopt;
    return url;
}

// English notes need both the English display language and a value that is not null; otherwise the
// general notes serve, or an empty text.
QString notesOf(const Json &payload)
{
    const Json *english = fieldOf(payload, "notes_en");
    const Json *notes =
        i18n::language() == u"en" && english && !english->is_null() ? english : fieldOf(payload, "notes");
    return notes && !notes->is_null() ? platform::textForm(*notes) : QString();
}

}  // namespace

UpdateService builtInUpdateService()
{
    const MakerService maker = builtInMakerService();
    UpdateService service;
    service.base = maker.base;
    service.signingKey = platform::fromBase64Url("xWrG7qU2xp_1Wb8GEec5N16kOgu9ZT1HR3gRStdSnRM").value_or(QByteArray());
    service.appId = QStringLiteral("gr.brevanto.desktop");
    service.packageHost = maker.base.host();
    // exit asks the event loop to return rather than stopping at once, so the coroutine that calls
    // it can still finish.
    service.endProgram = [] { QCoreApplication::exit(0); };
    return service;
}

AppUpdate verifyUpdateManifest(const QString &text, const QString &platform, const UpdateService &service)
{
    if (text.size() > longestManifest)
        throw UpdateError(QStringLiteral("Η ενημέρωση αγνοήθηκε (μη έγκυρο κανάλι)."));
    const std::optional<Json> payload = signedPayload(text, service.signingKey);
    if (!payload)
        throw UpdateError(QStringLiteral("Η ενημέρωση δεν έχει έγκυρη υπογραφή και αγνοήθηκε."));
    if (!isForThisApp(*payload, platform, service))
        throw UpdateError(QStringLiteral("Η ενημέρωση αγνοήθηκε (δεν είναι για αυτή την εφαρμογή)."));
    // operator[] on a const object needs an existing key. isForThisApp has already found this
    // entry, so that call must stay ahead of this line.
    const Json &entry = (*payload)["platforms"][platform.toStdString()];
    const std::optional<QUrl> url = packageUrl(fieldOf(entry, "url"), platform, service);
    const Json *size = fieldOf(entry, "size");
    const Json *sha256 = fieldOf(entry, "sha256");
    if (!url || !isWholeIn(size, 1, largestPackage) || !matches(sha256, QStringLiteral("[a-f0-9]{64}")))
        throw UpdateError(QStringLiteral("Η ενημέρωση αγνοήθηκε (μη έγκυρο αρχείο)."));
    AppUpdate update;
    update.version = platform::textForm((*payload)["version"]);
    update.sha256 = platform::textForm(*sha256);
    update.url = url->toString(QUrl::FullyEncoded);
    update.notes = notesOf(*payload);
    update.size = size->get<qint64>();
    return update;
}

QList<int> versionNumbers(const QString &version)
{
    QList<int> numbers;
    for (const QString &piece : version.split(u'.')) {
        bool whole = false;
        const int number = piece.toInt(&whole);
        numbers.append(whole ? number : 0);
    }
    return numbers;
}

// Compares from the left and stops at the first difference: 1.10.0 is newer than 1.9.3 because 10
// is above 9, where a text comparison would say the opposite. The shorter list is filled up with
// zeros, so 1.2 and 1.2.0 are equal and neither is newer.
bool isNewer(const QString &version, const QString &running)
{
    const QList<int> offered = versionNumbers(version);
    const QList<int> current = versionNumbers(running);
    for (qsizetype at = 0; at < std::max(offered.size(), current.size()); ++at) {
        const int mine = current.value(at, 0);
        const int theirs = offered.value(at, 0);
        if (theirs != mine)
            return theirs > mine;
    }
    return false;
}

QCoro::Task<std::optional<AppUpdate>> checkUpdate(UpdateService service)
{
    platform::HttpClient client;
    platform::HttpRequest request;
    request.url = service.base.resolved(QUrl(QStringLiteral("/updates/brevanto/stable.json")));
    request.limits.deadline = service.checkLimit;
    // The manifest limit counts UTF-16 units and this one bytes. A unit takes at most three bytes
    // in UTF-8, so four times the limit leaves room for the longest manifest accepted.
    request.limits.maxBodyBytes = 4 * longestManifest;
    QCoro::Task<platform::HttpResponse> asking = client.send(std::move(request));
    const platform::HttpResponse response = co_await std::move(asking);
    if (response.status == 404)
        co_return std::nullopt;
    if (response.status != 200)
        throw UpdateError(QStringLiteral("Ο έλεγχος για ενημέρωση απέτυχε ({0})."), {QString::number(response.status)});
    // Verified before the versions are compared, so a manifest with a bad signature raises an
    // error even if it offers nothing new.
    AppUpdate offer = verifyUpdateManifest(QString::fromUtf8(response.body), QStringLiteral("windows"), service);
    if (!isNewer(offer.version))
        co_return std::nullopt;
    co_return offer;
}

QCoro::Task<> downloadAndInstall(AppUpdate update, std::function<void(double)> onProgress, UpdateService service)
{
    const std::optional<QString> temporary = platform::tempDir();
    const QString folder = temporary ? QDir(*temporary).filePath(QStringLiteral("updates")) : QString();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η δημιουργία προσωρινού φακέλου."));
    const QString package = QDir(folder).filePath(QStringLiteral("Brevanto-windows.zip"));
    {
        platform::HttpClient client;
        platform::HttpRequest request;
        request.url = QUrl(update.url);
        request.limits.idle = service.downloadIdle;
        request.limits.maxBodyBytes = update.size;
        QCoro::Task<platform::HttpStream> opening = client.open(std::move(request));
        platform::HttpStream stream = co_await std::move(opening);
        if (stream.status() != 200)
            throw platform::AppError(QStringLiteral("Η λήψη της ενημέρωσης απέτυχε ({0})."),
                                     {QString::number(stream.status())});
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου {0}."),
                                     {QDir::toNativeSeparators(package)});
        platform::Sha256 digest;
        const std::optional<qint64> length = stream.declaredLength();
        qint64 received = 0;
        std::exception_ptr failure;
        // A failure is kept rather than let through, so that the partly written file is closed and
        // removed before the original error is raised.
        try {
            for (;;) {
                QCoro::Task<std::optional<QByteArray>> reading = stream.nextChunk();
                const std::optional<QByteArray> chunk = co_await std::move(reading);
                if (!chunk)
                    break;
                if (file.write(*chunk) != chunk->size())
                    throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου {0}."),
                                             {QDir::toNativeSeparators(package)});
                digest.add(*chunk);
                received += chunk->size();
                // Without a declared length or a callback there is no progress report. With 200
                // bytes declared, 50 received report 0.25.
                if (length && *length > 0 && onProgress)
                    onProgress(double(received) / double(*length));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Has to come before the removal, since Windows refuses to delete a file still held open
        // this way.
        file.close();
        // toHex gives lower-case digits, as the manifest check demands of sha256, so the two
        // compare directly. A download cut short is caught here too, by its different digest.
        const bool intact = !failure && digest.result().toHex() == update.sha256.toLatin1();
        if (!intact) {
            QFile::remove(package);
            if (failure)
                std::rethrow_exception(failure);
            throw platform::AppError(QStringLiteral("Το αρχείο της ενημέρωσης δεν κατέβηκε σωστά. Δοκιμάστε ξανά."));
        }
    }
    QCoro::Task<> installing = installPackage(package);
    co_await std::move(installing);
    // Reached only when installPackage has not thrown; with no endProgram set the program keeps
    // running.
    if (service.endProgram)
        service.endProgram();
}

}  // namespace app

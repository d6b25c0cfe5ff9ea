// The import of 20,000 items and 5,000 customers from a fake Pylon in pages of
// 1,000, from the button to a catalog the order page can use: the whole time,
// and the process's peak resident memory before and after (the fake Pylon's
// pages, held in this same process, are part of it).
#include "app/app_state.h"
#include "engine/catalog.h"
#include "platform/folders.h"
#include "platform/json.h"
#include "tests/support/coro.h"
#include "tests/support/http_peer.h"
#include "tests/support/order_generator.h"
#include "tests/support/secret_stores.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int itemCount = 20000;
constexpr int customerCount = 5000;
constexpr int pageSize = 1000;

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so the differences
// between readings show growth only.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The pages of one script, then the empty page that ends it.
QList<QByteArray> pagesOf(const platform::Json &rows)
{
    QList<QByteArray> pages;
    // The last page may be short: 2,500 rows would give pages of 1,000, 1,000 and 500. Here the
    // items make 20 pages and the customers 5, each list followed by its empty page; no rows at
    // all would give just the empty one.
    for (size_t from = 0; from < rows.size(); from += pageSize) {
        platform::Json part = platform::Json::array();
        for (size_t at = from; at < std::min(rows.size(), from + pageSize); ++at)
            part.push_back(rows[at]);
        pages.append(platform::encodeJson({{"error", false}, {"data", part}}));
    }
    pages.append(platform::encodeJson({{"error", false}, {"data", platform::Json::array()}}));
    return pages;
}

void ImportFromPylon(benchmark::State &state)
{
    // Read before any test data is built, so the step from here to rssBefore is the cost of the
    // data, the pages and the started state.
    const double rssAtStart = peakRssMb();
    QTemporaryDir folder;
    platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
    platform::Json items = platform::Json::array();
    for (const auto &item : testsupport::generateCatalog(itemCount))
        items.push_back({{"HECODE", platform::toUtf8(item.code)},
                         {"HENAME", platform::toUtf8(item.name)},
                         {"HEBARCODE", platform::toUtf8(item.barcode)},
                         {"HEACTIVE", 1},
                         {"HEITEMMSNTRELATION", double(item.perBox)}});
    platform::Json customers = platform::Json::array();
    // Each customer gets its own code, tax number and email; starting at 100000000 keeps the tax
    // numbers at nine digits.
    for (int n = 0; n < customerCount; ++n)
        customers.push_back({{"HECODE", "Π" + std::to_string(n)},
                             {"HENAME", "Ταβέρνα " + std::to_string(n)},
                             {"HETIN", std::to_string(100000000 + n)},
                             {"HEEMAIL", "shop" + std::to_string(n) + "@example.gr"}});
    // Encoded once, ahead of the loop, so that building the pages is not timed and every pass
    // serves the same bytes.
    const QList<QByteArray> itemPages = pagesOf(items);
    const QList<QByteArray> customerPages = pagesOf(customers);

    testsupport::HttpPeer pylon;
    app::AppState app(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    testsupport::runTask(app.init());
    // Changes a copy and saves it whole, so the other settings keep their values. This must be
    // done before the import, which needs the fake server's address.
    app::Settings settings = app.settings();
    settings.pylon = {{QStringLiteral("pylon_url"), pylon.url().toString()},
                      {QStringLiteral("pylon_apicode"), QStringLiteral("API")},
                      {QStringLiteral("pylon_user"), QStringLiteral("office")},
                      {QStringLiteral("pylon_db"), QStringLiteral("DB")}};
    testsupport::runTask(app.saveSettings(settings));
    const double rssBefore = peakRssMb();

    for (auto _ : state) {
        // Queued afresh for each pass, in the order the import has to ask: the login's cookie, 21
        // item answers, then 6 customer answers, 28 in all. A change in the import's order of
        // requests needs the same change here.
        pylon.enqueue(testsupport::PeerAnswer::reply(200, R"({"cookie":"C"})"));
        for (const QByteArray &body : itemPages)
            pylon.enqueue(testsupport::PeerAnswer::reply(200, body));
        for (const QByteArray &body : customerPages)
            pylon.enqueue(testsupport::PeerAnswer::reply(200, body));
        const QString summary = testsupport::runTask(app.importFromPylon(), std::chrono::minutes(5));
        // The catalog is tested for null before its size is read. Later passes import the same
        // rows over the earlier ones, so the exact counts also show that nothing was doubled. On a
        // mismatch the import's own summary becomes the error text.
        if (!app.catalog() || app.catalog()->items().size() != itemCount
            || app.customers()->list().size() != customerCount)
            state.SkipWithError(summary.toStdString().c_str());
    }
    state.counters["peak_rss_start_mb"] = rssAtStart;
    state.counters["peak_rss_before_mb"] = rssBefore;
    state.counters["peak_rss_after_mb"] = peakRssMb();
    platform::overrideFolders(std::nullopt);
}

BENCHMARK(ImportFromPylon)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

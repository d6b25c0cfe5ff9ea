// The inbox refresh against a local Dovecot: listing 2,000 messages of the last
// 30 days (their UIDs split into several FETCH commands) and reading 100 whole
// messages, with the peak memory of the process after each.
#include "mail/imap_client.h"

#include "tests/support/coro.h"
#include "tests/support/dovecot.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <iostream>

namespace {

// Main stores this many orders and stops if the count stored differs, so both benchmarks run
// against a full inbox.
constexpr int messageCount = 2000;
constexpr int readCount = 100;

// Points at a local of main, set once Dovecot is running and before the benchmarks start. signedIn
// reads it without a null check, so nothing may sign in earlier.
testsupport::DovecotServer *server = nullptr;

// The peak resident size of this process so far, in MB.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // "VmHWM:" is six characters, so mid(6) leaves the padded figure and its unit: "VmHWM:
    // 123456 kB" gives 123456, or about 120.6 MB. The mark never falls, so a later benchmark's
    // figure includes the peaks of the earlier ones.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A typical order: a Greek text body and a small attachment.
QByteArray order(int number)
{
    // 3000 bytes become 4000 base64 characters on one line, and the letter repeats every 26
    // orders.
    const QByteArray attachment = QByteArray(3000, char('a' + number % 26)).toBase64();
    return "From: =?UTF-8?B?zprOrM6yzrE=?= <kava" + QByteArray::number(number % 50)
           + "@shops.test>\r\nSubject: =?UTF-8?B?zqDOsc+BzrHOs86zzrXOu86vzrE=?= " + QByteArray::number(number)
           + "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0200\r\nMIME-Version: 1.0\r\n"
             "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n"
           + QStringLiteral("2 κιβ σιρόπι βανίλια\r\n9 τεμ πουρέ σύκο\r\n").toUtf8().repeated(10)
           + "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"o.pdf\"\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n"
           + attachment + "\r\n--b--\r\n";
}

// Gives back a client that is logged in with INBOX open, in that order, since IMAP allows SEARCH
// and FETCH only on a selected mailbox. EXAMINE opens it read-only, so repeated reads leave the
// messages' flags as they were.
std::unique_ptr<mail::ImapClient> signedIn()
{
    mail::MailServer endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = server->tlsPort();
    endpoint.extraAuthorities = server->authority();
    auto client = std::make_unique<mail::ImapClient>(endpoint);
    testsupport::runTask(client->connectAndLogin(server->user(), server->password()));
    testsupport::runTask(client->examine(QStringLiteral("INBOX")));
    return client;
}

void ListThirtyDays(benchmark::State &state)
{
    // Signing in stays outside the timed loop; the search and the fetch of the headers are both
    // inside it.
    const auto client = signedIn();
    qsizetype listed = 0;
    for (auto _ : state) {
        const QList<quint32> uids = testsupport::runTask(client->searchSince(QDate::currentDate().addDays(-30)));
        listed = testsupport::runTask(client->fetchHeaders(uids)).size();
    }
    state.counters["messages"] = double(listed);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ListThirtyDays)->Unit(benchmark::kMillisecond)->Iterations(5);

void ReadHundred(benchmark::State &state)
{
    const auto client = signedIn();
    const QList<quint32> uids = testsupport::runTask(client->searchSince(QDate::currentDate().addDays(-30)));
    qint64 bytes = 0;
    for (auto _ : state) {
        // Starts again on each pass, so the counter holds the size of one pass of 100 messages and
        // not the sum of five.
        bytes = 0;
        // Spreads the reads evenly over the list: with 2,000 UIDs the indexes are 0, 20, 40 up to
        // 1980. The list must not be empty, which main's check on the stored count provides for.
        for (int i = 0; i < readCount; ++i)
            bytes += testsupport::runTask(client->fetchMessage(uids.at(i * uids.size() / readCount)))->size();
    }
    state.counters["bytes"] = double(bytes);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ReadHundred)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    testsupport::DovecotServer dovecot;
    if (!dovecot.isRunning()) {
        std::cerr << "Dovecot did not start\n";
        return 1;
    }
    server = &dovecot;
    QList<std::pair<QByteArray, QDateTime>> messages;
    const QDateTime now = QDateTime::currentDateTime();
    // Spaces the orders evenly over 29 days, a day inside the 30 that the benchmarks search: order
    // 1000 is 14.5 days old. Their Date header is the same throughout, so only the time given here
    // tells the ages apart. The product reaches about 5 billion, hence qint64.
    for (int i = 0; i < messageCount; ++i)
        messages.append({order(i), now.addSecs(-qint64(i) * 29 * 24 * 3600 / messageCount)});
    if (server->append(QStringLiteral("INBOX"), messages).size() != messageCount) {
        std::cerr << "the messages were not stored\n";
        return 1;
    }
    // The baseline for both peak_MB counters, which already includes the generated messages still
    // held in this list.
    std::cout << "peak before listing: " << peakMegabytes() << " MB\n";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Customer detection for one mail against 5,000 customers, for subjects and
// bodies of 150, 800 and 9,000 characters (a forwarded thread), the goal
// printed beside the figure.
#include "engine/customer_detection.h"
#include "engine/customers.h"
#include "engine/learned_store.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

const QStringList nameWords = {u"ΚΑΦΕ"_qs,  u"ΜΠΑΡ"_qs,   u"ΤΑΒΕΡΝΑ"_qs, u"ΠΛΑΤΕΙΑ"_qs,      u"ΘΑΛΑΣΣΑ"_qs,
                               u"ΑΦΟΙ"_qs,  u"ΟΕ"_qs,     u"ΕΠΕ"_qs,     u"ΠΑΠΑΔΟΠΟΥΛΟΣ"_qs, u"ΓΕΩΡΓΙΟΥ"_qs,
                               u"BEACH"_qs, u"LOUNGE"_qs, u"HOTEL"_qs,   u"RESTAURANT"_qs,   u"ΑΣΤΕΡΙ"_qs,
                               u"ΚΥΜΑ"_qs,  u"ΟΑΣΗ"_qs,   u"ΝΗΣΙ"_qs,    u"ΑΜΠΕΛΙ"_qs,       u"ΛΙΜΑΝΙ"_qs};

const std::shared_ptr<const engine::Customers> &customers()
{
    static const auto built = [] {
        std::mt19937 random(4);
        engine::Sheet sheet;
        sheet.columns = {u"Κωδικός"_qs, u"Επωνυμία"_qs};
        for (int i = 0; i < 5000; ++i) {
            QStringList name;
            for (int n = 2 + int(random() % 3); n > 0; --n)
                name.append(nameWords[qsizetype(random() % quint32(nameWords.size()))]);
            sheet.rows.append({QString::number(1000 + i), name.join(u' ')});
        }
        return engine::Customers::fromSheet(sheet);
    }();
    return built;
}

// A text of this many characters that names no customer, of words as varied
// as a forwarded mail thread's.
QString mailText(qsizetype length)
{
    static const QStringList syllables = {u"κα"_qs,  u"λη"_qs,   u"με"_qs,   u"ρα"_qs,  u"πα"_qs, u"ρα"_qs,  u"γγε"_qs,
                                          u"λι"_qs,  u"α"_qs,    u"το"_qs,   u"στο"_qs, u"βο"_qs, u"τκα"_qs, u"ro"_qs,
                                          u"der"_qs, u"ship"_qs, u"ment"_qs, u"2"_qs,   u"0"_qs,  u"κι"_qs,  u"βω"_qs};
    std::mt19937 random(5);
    QString text;
    while (text.size() < length) {
        for (int n = 1 + int(random() % 4); n > 0; --n)
            text += syllables[qsizetype(random() % quint32(syllables.size()))];
        text += random() % 9 == 0 ? u'\n' : u' ';
    }
    return text.left(length);
}

void FindCustomer(benchmark::State &state)
{
    const QString text = mailText(state.range(0));
    const engine::MailSender mail{u"orders@example.gr"_qs, u"Γιώργος"_qs, text};
    const engine::Store store;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::findCustomer(mail, text, customers().get(), store));
    state.SetLabel(state.range(0) == 9000 ? "goal: under 60 ms" : "subject and body of this length");
}
BENCHMARK(FindCustomer)->Arg(150)->Arg(800)->Arg(9000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

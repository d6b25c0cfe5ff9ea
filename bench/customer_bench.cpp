// Customer detection for one mail against 5,000 customers, for subjects and
// bodies of 150, 800 and 9,000 characters (a forwarded thread), the goal
// printed beside the figure.
#include "engine/customer_detection.h"
#include "engine/customers.h"
#include "engine/learned_store.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

const QStringList nameWords = {
    QStringLiteral("ΚΑΦΕ"),         QStringLiteral("ΜΠΑΡ"),       QStringLiteral("ΤΑΒΕΡΝΑ"), QStringLiteral("ΠΛΑΤΕΙΑ"),
    QStringLiteral("ΘΑΛΑΣΣΑ"),      QStringLiteral("ΑΦΟΙ"),       QStringLiteral("ΟΕ"),      QStringLiteral("ΕΠΕ"),
    QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ"), QStringLiteral("ΓΕΩΡΓΙΟΥ"),   QStringLiteral("BEACH"),   QStringLiteral("LOUNGE"),
    QStringLiteral("HOTEL"),        QStringLiteral("RESTAURANT"), QStringLiteral("ΑΣΤΕΡΙ"),  QStringLiteral("ΚΥΜΑ"),
    QStringLiteral("ΟΑΣΗ"),         QStringLiteral("ΝΗΣΙ"),       QStringLiteral("ΑΜΠΕΛΙ"),  QStringLiteral("ΛΙΜΑΝΙ")};

const std::shared_ptr<const engine::Customers> &customers()
{
    // Built at the first call and shared by the runs of all three lengths; the fixed seed gives
    // the same customers in every process, so figures of different runs compare.
    static const auto built = [] {
        std::mt19937 random(4);
        engine::Sheet sheet;
        sheet.columns = {QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία")};
        for (int i = 0; i < 5000; ++i) {
            QStringList name;
            // Two to four words: a remainder of 0 gives two, 2 gives four. Twenty words allow only
            // 400 names of two, so among 5,000 customers names repeat and many share words, while
            // the codes, 1000 to 5999, stay unique.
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
    // A syllable listed twice is drawn twice as often.
    static const QStringList syllables = {QStringLiteral("κα"),   QStringLiteral("λη"),   QStringLiteral("με"),
                                          QStringLiteral("ρα"),   QStringLiteral("πα"),   QStringLiteral("ρα"),
                                          QStringLiteral("γγε"),  QStringLiteral("λι"),   QStringLiteral("α"),
                                          QStringLiteral("το"),   QStringLiteral("στο"),  QStringLiteral("βο"),
                                          QStringLiteral("τκα"),  QStringLiteral("ro"),   QStringLiteral("der"),
                                          QStringLiteral("ship"), QStringLiteral("ment"), QStringLiteral("2"),
                                          QStringLiteral("0"),    QStringLiteral("κι"),   QStringLiteral("βω")};
    std::mt19937 random(5);
    QString text;
    // Each turn adds one word of one to four syllables and a separator, so the text may run past
    // the length; the cut at the end makes it exact. A length of 0 gives an empty text.
    while (text.size() < length) {
        for (int n = 1 + int(random() % 4); n > 0; --n)
            text += syllables[qsizetype(random() % quint32(syllables.size()))];
        // About one word in nine ends its line.
        text += random() % 9 == 0 ? u'\n' : u' ';
    }
    return text.left(length);
}

void FindCustomer(benchmark::State &state)
{
    // Made before the timed loop. The same text serves as subject and as body, so an argument of
    // 800 means 800 characters in each, 1,600 in all.
    const QString text = mailText(state.range(0));
    const engine::MailSender mail{QStringLiteral("orders@example.gr"), QStringLiteral("Γιώργος"), text};
    const engine::Store store;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::findCustomer(mail, text, customers().get(), store));
    // Only the longest text has a goal; the shorter ones show how the time grows with the length.
    state.SetLabel(state.range(0) == 9000 ? "goal: under 60 ms" : "subject and body of this length");
}
BENCHMARK(FindCustomer)->Arg(150)->Arg(800)->Arg(9000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

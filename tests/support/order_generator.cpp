/*
 * Builds test data in three layers: catalog items put together from word lists, order lines that
 * lower-case and shorten the names of such items, and a mail that wraps those lines in fixed text.
 * Each function starts its own generator from its seed, so calls do not influence each other.
 * Within a call every draw moves the generator on, so adding, removing or reordering one changes
 * the output after it. Lines and mails draw from the catalog they are given, which must not be
 * empty.
 */
#include "tests/support/order_generator.h"

#include <random>

namespace testsupport {

namespace {

// An entry with a blank, such as "DA VINCI", becomes two words when an order line splits the name.
const QStringList brands = {QStringLiteral("ABSOLUT"),  QStringLiteral("SMIRNOFF"), QStringLiteral("GIFFARD"),
                            QStringLiteral("MONIN"),    QStringLiteral("BACARDI"),  QStringLiteral("GORDONS"),
                            QStringLiteral("ΜΕΤΑΞΑ"),   QStringLiteral("ΠΛΩΜΑΡΙ"),  QStringLiteral("ΤΣΑΝΤΑΛΗ"),
                            QStringLiteral("OLMECA"),   QStringLiteral("JAMESON"),  QStringLiteral("BOLS"),
                            QStringLiteral("DA VINCI"), QStringLiteral("ΚΑΡΕΛΙΑ"),  QStringLiteral("FABBRI"),
                            QStringLiteral("RIOBA"),    QStringLiteral("BARISTA"),  QStringLiteral("ΟΥΖΟ 12")};
const QStringList kinds = {
    QStringLiteral("ΒΟΤΚΑ"), QStringLiteral("VODKA"),   QStringLiteral("ΣΙΡΟΠΙ"),   QStringLiteral("SYRUP"),
    QStringLiteral("ΛΙΚΕΡ"), QStringLiteral("LIQUEUR"), QStringLiteral("ΤΕΚΙΛΑ"),   QStringLiteral("GIN"),
    QStringLiteral("ΡΟΥΜΙ"), QStringLiteral("WHISKY"),  QStringLiteral("ΠΟΥΡΕΣ"),   QStringLiteral("PUREE"),
    QStringLiteral("ΚΡΑΣΙ"), QStringLiteral("ΜΠΙΤΕΡ"),  QStringLiteral("ΤΣΙΠΟΥΡΟ"), QStringLiteral("ΟΥΖΟ")};
const QStringList flavours = {QStringLiteral("ΦΡΑΟΥΛΑ"),   QStringLiteral("STRAWBERRY"),    QStringLiteral("ΒΑΝΙΛΙΑ"),
                              QStringLiteral("VANILLA"),   QStringLiteral("CARAMEL"),       QStringLiteral("ΚΑΡΑΜΕΛΑ"),
                              QStringLiteral("MANGO"),     QStringLiteral("ΜΑΝΓΚΟ"),        QStringLiteral("LEMON"),
                              QStringLiteral("ΛΕΜΟΝΙ"),    QStringLiteral("PASSION FRUIT"), QStringLiteral("ΚΑΡΥΔΑ"),
                              QStringLiteral("HAZELNUT"),  QStringLiteral("MINT"),          QStringLiteral("CLASSIC"),
                              QStringLiteral("BLUE"),      QStringLiteral("ΜΑΥΡΟ"),         QStringLiteral("ΡΟΔΑΚΙΝΟ"),
                              QStringLiteral("PINEAPPLE"), QStringLiteral("ELDERFLOWER"),   QStringLiteral("ΚΑΝΕΛΑ"),
                              QStringLiteral("CHOCOLATE")};
const QStringList sizes = {QStringLiteral("0,7L"), QStringLiteral("70CL"),  QStringLiteral("1L"),
                           QStringLiteral("1LT"),  QStringLiteral("700ML"), QStringLiteral("250ML"),
                           QStringLiteral("0,5L"), QStringLiteral("35CL"),  QStringLiteral("1,5L"),
                           QStringLiteral("3L")};
// Two of the five entries are empty, so about 40% of the items have no pack. "6X70CL" carries a
// size of its own, which may differ from the one drawn before it.
const QStringList packs = {QStringLiteral(""), QStringLiteral(""), QStringLiteral("(ΚΙΒ 6 ΤΜΧ)"),
                           QStringLiteral("ΚΙΒ 12 ΤΕΜ"), QStringLiteral("6X70CL")};

// Both bounds of the distribution are inclusive, so the list needs at least one entry. The
// reference points into the list and must not outlive it.
template <typename Random>
const QString &pick(const QStringList &list, Random &random)
{
    return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random)];
}

}  // namespace

QList<GeneratedItem> generateCatalog(int count, unsigned seed)
{
    std::mt19937 random(seed);
    QList<GeneratedItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        // A braced list is evaluated from left to right, which fixes the order of the three draws;
        // plain function arguments would not.
        QStringList parts = {pick(kinds, random), pick(brands, random), pick(flavours, random)};
        // About one item in three gets a second flavour, which may repeat the first.
        if (random() % 3 == 0)
            parts.append(pick(flavours, random));
        parts.append(pick(sizes, random));
        const QString &pack = pick(packs, random);
        // An empty part would leave a blank at the end of the name, and an empty last word when
        // the name is split.
        if (!pack.isEmpty())
            parts.append(pack);
        // Code and barcode follow from the index alone, so they are unique within a catalog: item
        // 3 gets "010021" and the 13 digits "5200100000039". A box holds 6, 12, 18 or 24.
        items.append({QStringLiteral("%1").arg(10000 + i * 7, 6, 10, QChar(u'0')), parts.join(u' '),
                      QStringLiteral("5200%1").arg(100000000 + i * 13), int(6 * (1 + random() % 4))});
    }
    return items;
}

QStringList generateOrderLines(const QList<GeneratedItem> &items, int count, unsigned seed)
{
    std::mt19937 random(seed);
    const QStringList quantities = {QStringLiteral("2 κιβ"), QStringLiteral("3 τεμ"),       QStringLiteral("x6"),
                                    QStringLiteral("1"),     QStringLiteral("δύο κιβώτια"), QStringLiteral("(4)"),
                                    QStringLiteral("5")};
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const GeneratedItem &item = items[std::uniform_int_distribution<qsizetype>(0, items.size() - 1)(random)];
        QStringList words = item.name.toLower().split(u' ');
        // A name from generateCatalog has at least four words, so even after both removals two
        // remain. The last word may be just a piece of the pack, as "τμχ)" is.
        if (words.size() > 3 && random() % 2)
            words.removeLast();
        if (random() % 3 == 0)
            words.removeAt(std::uniform_int_distribution<qsizetype>(0, words.size() - 1)(random));
        lines.append(pick(quantities, random) + u' ' + words.join(u' '));
    }
    return lines;
}

QStringList generateOrderMail(const QList<GeneratedItem> &items, unsigned seed)
{
    std::mt19937 random(seed);
    QStringList mail = {QStringLiteral("Καλημέρα σας,"), QStringLiteral(""),
                        QStringLiteral("θα θέλαμε για αύριο τα παρακάτω:"), QStringLiteral(""),
                        QStringLiteral("ΣΙΡΟΠΙΑ BARISTA:")};
    // All 40 lines are made, though the loop leaves out those at 3, 11, 19, 27 and 35, where a
    // product code with a quantity from 1 to 6 stands instead. Index i therefore fits both.
    const QStringList described = generateOrderLines(items, 40, seed);
    for (int i = 0; i < 40; ++i) {
        if (i % 8 == 3) {
            const GeneratedItem &item = items[std::uniform_int_distribution<qsizetype>(0, items.size() - 1)(random)];
            mail.append(item.code + QStringLiteral(" x ") + QString::number(1 + random() % 6));
        } else {
            mail.append(QStringLiteral("- ") + described[i]);
        }
        // One item is split over two lines, the name first and its quantity below. The pair comes
        // on top of the 40 entries.
        if (i == 20) {
            mail.append(QStringLiteral("ΒΟΤΚΑ ΜΑΥΡΟ 0,7L"));
            mail.append(QStringLiteral("3 κιβ"));
        }
    }
    mail += {QStringLiteral(""),
             QStringLiteral("ΣΥΝΟΛΟ 48 ΚΙΒΩΤΙΑ"),
             QStringLiteral(""),
             QStringLiteral("Παράδοση: Πατησίων 12, 11257 Αθήνα"),
             QStringLiteral("Τηλ. 2101234567"),
             QStringLiteral("ΑΦΜ 099999999"),
             QStringLiteral(""),
             QStringLiteral("Ευχαριστώ πολύ,"),
             QStringLiteral("Γιώργος Παπαδόπουλος"),
             QStringLiteral("Καφέ Μπαρ Η Πλατεία"),
             QStringLiteral("www.plateia.gr"),
             QStringLiteral("Sent from my phone")};
    // 5 opening lines, 40 entries, the 2 split ones and 12 closing lines make 59, so one blank
    // line is added.
    while (mail.size() < 60)
        mail.append(QStringLiteral(""));
    return mail;
}

}  // namespace testsupport

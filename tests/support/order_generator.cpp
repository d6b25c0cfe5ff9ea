#include "tests/support/order_generator.h"

#include <random>

namespace testsupport {

namespace {

const QStringList brands = {u"ABSOLUT"_qs,  u"SMIRNOFF"_qs, u"GIFFARD"_qs,  u"MONIN"_qs,  u"BACARDI"_qs, u"GORDONS"_qs,
                            u"ΜΕΤΑΞΑ"_qs,   u"ΠΛΩΜΑΡΙ"_qs,  u"ΤΣΑΝΤΑΛΗ"_qs, u"OLMECA"_qs, u"JAMESON"_qs, u"BOLS"_qs,
                            u"DA VINCI"_qs, u"ΚΑΡΕΛΙΑ"_qs,  u"FABBRI"_qs,   u"RIOBA"_qs,  u"BARISTA"_qs, u"ΟΥΖΟ 12"_qs};
const QStringList kinds = {u"ΒΟΤΚΑ"_qs,  u"VODKA"_qs,  u"ΣΙΡΟΠΙ"_qs,   u"SYRUP"_qs,  u"ΛΙΚΕΡ"_qs,  u"LIQUEUR"_qs,
                           u"ΤΕΚΙΛΑ"_qs, u"GIN"_qs,    u"ΡΟΥΜΙ"_qs,    u"WHISKY"_qs, u"ΠΟΥΡΕΣ"_qs, u"PUREE"_qs,
                           u"ΚΡΑΣΙ"_qs,  u"ΜΠΙΤΕΡ"_qs, u"ΤΣΙΠΟΥΡΟ"_qs, u"ΟΥΖΟ"_qs};
const QStringList flavours = {u"ΦΡΑΟΥΛΑ"_qs,       u"STRAWBERRY"_qs, u"ΒΑΝΙΛΙΑ"_qs,  u"VANILLA"_qs,   u"CARAMEL"_qs,
                              u"ΚΑΡΑΜΕΛΑ"_qs,      u"MANGO"_qs,      u"ΜΑΝΓΚΟ"_qs,   u"LEMON"_qs,     u"ΛΕΜΟΝΙ"_qs,
                              u"PASSION FRUIT"_qs, u"ΚΑΡΥΔΑ"_qs,     u"HAZELNUT"_qs, u"MINT"_qs,      u"CLASSIC"_qs,
                              u"BLUE"_qs,          u"ΜΑΥΡΟ"_qs,      u"ΡΟΔΑΚΙΝΟ"_qs, u"PINEAPPLE"_qs, u"ELDERFLOWER"_qs,
                              u"ΚΑΝΕΛΑ"_qs,        u"CHOCOLATE"_qs};
const QStringList sizes = {u"0,7L"_qs,  u"70CL"_qs, u"1L"_qs,   u"1LT"_qs,  u"700ML"_qs,
                           u"250ML"_qs, u"0,5L"_qs, u"35CL"_qs, u"1,5L"_qs, u"3L"_qs};
const QStringList packs = {u""_qs, u""_qs, u"(ΚΙΒ 6 ΤΜΧ)"_qs, u"ΚΙΒ 12 ΤΕΜ"_qs, u"6X70CL"_qs};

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
        QStringList parts = {pick(kinds, random), pick(brands, random), pick(flavours, random)};
        if (random() % 3 == 0)
            parts.append(pick(flavours, random));
        parts.append(pick(sizes, random));
        const QString &pack = pick(packs, random);
        if (!pack.isEmpty())
            parts.append(pack);
        items.append({QStringLiteral("%1").arg(10000 + i * 7, 6, 10, QChar(u'0')), parts.join(u' '),
                      QStringLiteral("5200%1").arg(100000000 + i * 13), int(6 * (1 + random() % 4))});
    }
    return items;
}

QStringList generateOrderLines(const QList<GeneratedItem> &items, int count, unsigned seed)
{
    std::mt19937 random(seed);
    const QStringList quantities = {u"2 κιβ"_qs, u"3 τεμ"_qs, u"x6"_qs, u"1"_qs, u"δύο κιβώτια"_qs, u"(4)"_qs, u"5"_qs};
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const GeneratedItem &item = items[std::uniform_int_distribution<qsizetype>(0, items.size() - 1)(random)];
        QStringList words = item.name.toLower().split(u' ');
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
    QStringList mail = {u"Καλημέρα σας,"_qs, u""_qs, u"θα θέλαμε για αύριο τα παρακάτω:"_qs, u""_qs,
                        u"ΣΙΡΟΠΙΑ BARISTA:"_qs};
    const QStringList described = generateOrderLines(items, 40, seed);
    for (int i = 0; i < 40; ++i) {
        if (i % 8 == 3) {
            const GeneratedItem &item = items[std::uniform_int_distribution<qsizetype>(0, items.size() - 1)(random)];
            mail.append(item.code + u" x "_qs + QString::number(1 + random() % 6));
        } else {
            mail.append(u"- "_qs + described[i]);
        }
        if (i == 20) {
            mail.append(u"ΒΟΤΚΑ ΜΑΥΡΟ 0,7L"_qs);
            mail.append(u"3 κιβ"_qs);
        }
    }
    mail += {u""_qs,
             u"ΣΥΝΟΛΟ 48 ΚΙΒΩΤΙΑ"_qs,
             u""_qs,
             u"Παράδοση: Πατησίων 12, 11257 Αθήνα"_qs,
             u"Τηλ. 2101234567"_qs,
             u"ΑΦΜ 099999999"_qs,
             u""_qs,
             u"Ευχαριστώ πολύ,"_qs,
             u"Γιώργος Παπαδόπουλος"_qs,
             u"Καφέ Μπαρ Η Πλατεία"_qs,
             u"www.plateia.gr"_qs,
             u"Sent from my phone"_qs};
    while (mail.size() < 60)
        mail.append(u""_qs);
    return mail;
}

}  // namespace testsupport

/*
 * Builds the texts of the AI log's cards and of the privacy notice in the language shown at the
 * time of the call, so a language change needs a new call.
 */
#include "app/system/ai_log_view.h"

#include "ai/ai_log.h"
#include "app/storage/translation.h"

namespace app {

namespace {

QString member(const platform::Json &entry, const char *key)
{
    // A missing key gives an empty text, so an incomplete entry still gets its card.
    const auto found = entry.find(key);
    return found == entry.end() ? QString() : platform::textForm(*found);
}

// A kind is stored in Greek, as "βοηθός · ερώτηση": each of its words is shown in the clerk's language.
QString kindTitle(const QString &kind)
{
    QStringList words = kind.split(QStringLiteral(" · "));
    // A word the table lacks stays as stored, even when its neighbours are translated.
    for (QString &word : words)
        word = i18n::tr(word);
    return words.join(QStringLiteral(" · "));
}

}  // namespace

QList<AiLogCard> aiLogCards(const QList<platform::Json> &entries)
{
    QList<AiLogCard> cards;
    // Walks backwards, so the last entry becomes the first card.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const QString kind = member(*entry, "k");
        // The check gets the stored kind, not the translated title, so its answer doesn't change
        // with the language.
        cards.append({ai::isReadingKind(kind), kindTitle(kind),
                      i18n::trf(QStringLiteral("{0} · {1} · {2} χαρακτήρες"), ai::aiLogTime(member(*entry, "t")),
                                member(*entry, "p"), member(*entry, "n")),
                      member(*entry, "x")});
    }
    return cards;
}

QString aiPrivacyNotice(bool localOnly)
{
    if (localOnly)
        return i18n::tr(QStringLiteral("Η εταιρεία επιτρέπει μόνο τοπικό AI: τίποτα δεν στέλνεται στο internet."));
    return i18n::tr(QStringLiteral(
        "Πριν φύγει οτιδήποτε προς AI στο internet, κρύβονται email, τηλέφωνα, ΑΦΜ, IBAN και διευθύνσεις, και τα "
        "ονόματα πελατών γίνονται ψευδώνυμα («Πελάτης 1»). Ο βοηθός παίρνει μόνο τις γραμμές με είδη. Οι "
        "φωτογραφίες φεύγουν χωρίς στοιχεία τοποθεσίας και συσκευής."));
}

}  // namespace app

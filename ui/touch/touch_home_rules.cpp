/*
 * Turns the state of the touch homes into plain values to show: the filtered list, the figures,
 * the banners, the header lines and the look of a tile. The functions keep no state of their own
 * and touch no widget; what they need arrives as arguments, and a tablet flag picks the wording
 * and the extra parts. The list and the tile look start from the desktop's rules, to which this
 * code adds the sent filter and the tile background.
 */
#include "ui/touch/touch_home_rules_p.h"

#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "ui/common/short_texts.h"

#include <algorithm>

namespace ui {

// The sent filter narrows the list here by mail id and then passes it on with the orders flag off,
// as for ListFilter::all. The search text goes along in either case, so it also works inside the
// sent mails.
QList<mail::MailHeader> touchVisibleEntries(const QList<mail::MailHeader> &all, ListFilter filter, const QString &query,
                                            const std::function<bool(const mail::MailHeader &)> &isOrder,
                                            const std::function<bool(const QString &)> &sent)
{
    if (filter != ListFilter::sent)
        return visibleEntries(all, filter == ListFilter::orders, query, isOrder);
    QList<mail::MailHeader> sentOnes;
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(sentOnes),
                 [&sent](const mail::MailHeader &entry) { return sent(entry.id); });
    return visibleEntries(sentOnes, false, query, isOrder);
}

QString emptyListText(ListFilter filter)
{
    return app::i18n::tr(filter == ListFilter::sent ? QStringLiteral("Δεν έχει σταλεί ακόμα καμία παραγγελία.")
                                                    : QStringLiteral("Καμία παραγγελία"));
}

QList<KeyFigure> touchFigures(int toSend, const QList<app::OrderStat> &records, const app::Order *open,
                              const platform::Clock &clock, bool tablet)
{
    using app::i18n::countText;
    using app::i18n::tr;
    // An empty rate means there is no percentage to show; it becomes a dash, not 0%.
    const std::optional<int> rate = autoRate(records, clock);
    QList<KeyFigure> figures{
        {FigureIcon::toSend, countText(toSend), tr(QStringLiteral("προς αποστολή")), {}},
        {FigureIcon::sentToday, countText(sentToday(records, clock)), tr(QStringLiteral("σήμερα")), {}},
        {FigureIcon::recognised,
         rate ? QString::number(*rate) + u'%' : QStringLiteral("—"),
         tr(QStringLiteral("αυτόματα")),
         {}},
    };
    // Without an open order the count is 0, which takes the plural label; the singular is for
    // exactly 1.
    const int toCheck = open ? open->toCheck() : 0;
    // Index 2 puts the lines to check between today's count and the automatic rate. The index
    // counts from the list built above, so a change in that order moves this figure too.
    if (tablet)
        figures.insert(2, {FigureIcon::toCheck,
                           countText(toCheck),
                           tr(toCheck == 1 ? QStringLiteral("θέλει έλεγχο") : QStringLiteral("θέλουν έλεγχο")),
                           {}});
    return figures;
}

QList<HomeBanner> homeBanners(const BannerFacts &facts, bool tablet)
{
    using app::i18n::tr;
    using Kind = HomeBanner::Kind;
    using Action = HomeBanner::Action;
    QList<HomeBanner> banners;
    if (facts.updateVersion)
        banners.append({Kind::update, app::i18n::trf(QStringLiteral("Νέα έκδοση {0}"), *facts.updateVersion),
                        tablet ? QString() : tr(QStringLiteral("Πατήστε για ενημέρωση")), Action::update});
    // The demo and the set-up hint exclude each other, so a demo without a catalog does not ask
    // for one. For example, an update, no catalog, loading over and a warning give update, setup,
    // warning on the phone, and update, setup on the tablet.
    if (facts.demo)
        banners.append(tablet ? HomeBanner{Kind::demo, tr(QStringLiteral("Παρουσίαση · demo δεδομένα")), {}}
                              : HomeBanner{Kind::demo, tr(QStringLiteral("Παρουσίαση")),
                                           tr(QStringLiteral("Demo δεδομένα: φανταστικοί πελάτες και email."))});
    else if (!facts.hasCatalog && !facts.loading)
        banners.append(
            tablet ? HomeBanner{Kind::setup,
                                tr(QStringLiteral("Ξεκινήστε: ορίστε κατάλογο και email στις Ρυθμίσεις")),
                                {},
                                Action::settings}
                   : HomeBanner{Kind::setup, tr(QStringLiteral("Ξεκινήστε από τις Ρυθμίσεις")),
                                tr(QStringLiteral("Ορίστε τον κατάλογο ειδών του ERP και τον λογαριασμό email σας.")),
                                Action::settings});
    // The error and the warning are shown as given, without tr(), so the caller supplies them
    // ready to read.
    if (facts.error)
        banners.append({Kind::error, *facts.error, {}});
    if (facts.warning && !tablet)
        banners.append({Kind::warning, *facts.warning, {}});
    return banners;
}

QString homeTitle(const QString &companyName)
{
    return companyName.isEmpty() ? QStringLiteral("Brevanto") : companyName;
}

QString homeSourceLine(const QString &salesName, bool demo, const QString &sourceLabel,
                       const std::optional<QDateTime> &lastRefresh, bool tablet)
{
    QStringList parts;
    if (!salesName.isEmpty())
        parts.append(salesName);
    // In a demo the fixed text replaces the source label, which is then ignored.
    parts.append(demo ? app::i18n::tr(QStringLiteral("Παρουσίαση · demo δεδομένα")) : sourceLabel);
    if (tablet && lastRefresh)
        parts.append(app::i18n::trf(QStringLiteral("ανανέωση {0}"), hhmm(*lastRefresh)));
    return parts.join(QStringLiteral(" · "));
}

TileLook tileLook(const mail::MailHeader &entry, MailRowFacts facts)
{
    // A scan shows no clip even when it has attachments, and an opened mark wins over sent when
    // both are set.
    const MailRowLook row = mailRowLook(entry, facts);
    return {row.name,
            row.bold,
            row.muted,
            entry.hasAttachments && !facts.scan,
            entry.subject,
            facts.openedMarked ? TileBackground::opened : facts.sent ? TileBackground::sent : TileBackground::none,
            facts.selected};
}

int tilesPerRow(int width)
{
    // The limit itself counts as wide: 599 gives one tile, 600 gives two.
    return width >= twoTilesWidth ? 2 : 1;
}

}  // namespace ui

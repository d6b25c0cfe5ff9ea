#pragma once

// What the phone and tablet homes decide, without widgets: the visible list
// under its filter, the figures, the banners, the header's lines and the
// entry tiles' looks. The desktop's rules serve wherever they say the same.
#include "app/orders/order.h"
#include "app/stats/order_stat.h"
#include "mail/mail_types.h"
#include "platform/clock.h"
#include "ui/desktop/desktop_home_rules_p.h"
#include "ui/desktop/key_figures_rules_p.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ui {

// The list filter of both homes.
enum class ListFilter { orders = 0, all = 1, sent = 2 };

// The entries of the full list kept by the filter, then by the search.
QList<mail::MailHeader> touchVisibleEntries(const QList<mail::MailHeader> &all, ListFilter filter, const QString &query,
                                            const std::function<bool(const mail::MailHeader &)> &isOrder,
                                            const std::function<bool(const QString &)> &sent);

// "Δεν έχει σταλεί ακόμα καμία παραγγελία." under the sent filter, else
// "Καμία παραγγελία"; translated.
QString emptyListText(ListFilter filter);

// The phone's three figures (to send, today, automatic) or the tablet's four
// (with the open order's lines to check), with short labels; translated.
QList<KeyFigure> touchFigures(int toSend, const QList<app::OrderStat> &records, const app::Order *open,
                              const platform::Clock &clock, bool tablet);

struct HomeBanner {
    enum class Kind { update, demo, setup, error, warning };
    enum class Action { none, update, settings };
    Kind kind;
    QString title;
    QString subtitle;
    Action action = Action::none;
    bool operator==(const HomeBanner &) const = default;
};

struct BannerFacts {
    std::optional<QString> updateVersion{};
    bool demo = false;
    bool hasCatalog = false;
    bool loading = false;  // the start-up still under way (a locked keyring may hold it)
    std::optional<QString> error{};
    std::optional<QString> warning{};
};

// The update, then the demo or the set-up hint (once the start-up has shown
// that no catalog loads), then the inbox's error and (on the phone only) its
// warning; translated.
QList<HomeBanner> homeBanners(const BannerFacts &facts, bool tablet);

// The company name, else the product's.
QString homeTitle(const QString &companyName);
// The salesperson, the demo or the source, and on the tablet the time of the
// last refresh, joined by " · "; translated.
QString homeSourceLine(const QString &salesName, bool demo, const QString &sourceLabel,
                       const std::optional<QDateTime> &lastRefresh, bool tablet);

enum class TileBackground { none, opened, sent };

struct TileLook {
    QString title;
    bool bold = false;
    bool muted = false;
    bool clip = false;  // a mail with attachments
    QString subject;
    TileBackground background = TileBackground::none;
    bool selected = false;
    bool operator==(const TileLook &) const = default;
};
TileLook tileLook(const mail::MailHeader &entry, MailRowFacts facts);

// Two tiles share a row from this width on.
inline constexpr int twoTilesWidth = 600;
int tilesPerRow(int width);

}  // namespace ui

#pragma once

// What the key figures and the status bar decide, without widgets.
#include "app/orders/order.h"
#include "app/stats/order_stat.h"
#include "platform/clock.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ui {

// The statistics of the key figures, loaded again only when the number of sent
// ids changed since the last load. While a load runs they count as none.
class StatsCache final : public QObject {
    Q_OBJECT

public:
    using Loader = std::function<QCoro::Task<QList<app::OrderStat>>()>;
    explicit StatsCache(Loader loader, QObject *parent = nullptr);

    const QList<app::OrderStat> &records(qsizetype sentCount);

signals:
    void loaded();

private:
    QCoro::Task<> load(quint64 generation);

    Loader m_loader;
    qsizetype m_sentCount = -1;
    quint64 m_generation = 0;
    QList<app::OrderStat> m_records;
};

enum class FigureIcon { toSend, sentToday, toCheck, recognised };

struct KeyFigure {
    FigureIcon icon;
    QString value;
    QString label;
    QString tip;
    bool operator==(const KeyFigure &) const = default;
};

// The records dated on the clock's today.
int sentToday(const QList<app::OrderStat> &records, const platform::Clock &clock);
// The share of automatically recognised lines of the records less than 30
// whole 24-hour days old (later ones too), in whole percent; none without lines.
std::optional<int> autoRate(const QList<app::OrderStat> &records, const platform::Clock &clock);

// The four figures: to send, sent today, lines to check of the open order, the
// automatic rate; translated.
QList<KeyFigure> keyFigures(int toSend, const QList<app::OrderStat> &records, const app::Order *open,
                            const platform::Clock &clock);

struct BandLayout {
    int perRow;
    int cardWidth;
    bool operator==(const BandLayout &) const = default;
};
inline constexpr int bandOneRowWidth = 1000;
inline constexpr int cardGap = 12;
inline constexpr int cardRowGap = 10;
BandLayout bandLayout(int width);

struct StatusLine {
    QString text;
    bool amber = false;
    bool operator==(const StatusLine &) const = default;
};
// The override first; else the open order's rows, its rows to check and its
// missed mail lines; else the reading of the inbox while it runs.
StatusLine statusLeft(const QString &override, const app::Order *open, int missed, bool loading);
// The catalog's size, "Demo · " before it in demo mode; empty without a catalog.
QString statusRight(std::optional<qsizetype> catalogItems, bool demo);

}  // namespace ui

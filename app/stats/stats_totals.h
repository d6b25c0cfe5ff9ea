#pragma once

#include "app/stats/order_stat.h"
#include "engine/learned_store_map.h"
#include "platform/clock.h"

#include <QDate>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace app {

// What the statistics page and the key figures show of a list of records.
// Every map keeps its keys in the order they were first met.
struct Totals {
    struct CustomerCount {
        int orders = 0;
        int lines = 0;
        bool operator==(const CustomerCount &) const = default;
    };
    struct ItemCount {
        QString name;  // as in the last record counted
        double qty = 0;  // in pieces; boxes of unknown size add none
        int count = 0;  // recorded items with the code; twice in one order counts twice
        bool operator==(const ItemCount &) const = default;
    };

    int orders = 0;
    int lines = 0;
    int autoLines = 0;
    int fixed = 0;
    int unsure = 0;
    engine::InsertionOrderedMap<QString, CustomerCount> byCustomer;  // "Άγνωστος πελάτης" for no name
    engine::InsertionOrderedMap<QString, ItemCount> byItem;          // by item code
    engine::InsertionOrderedMap<QString, int> byRep;                 // "—" for no representative
    engine::InsertionOrderedMap<QString, int> bySource;
    engine::InsertionOrderedMap<QDate, int> byDay;  // calendar days of the clock's time zone

    static Totals of(const QList<OrderStat> &records, const platform::Clock &clock = platform::systemClock());

    // The entries with the largest key(value) first, at most n of them.
    template <typename Key, typename Value, typename KeyOf>
    static QList<std::pair<Key, Value>> top(const engine::InsertionOrderedMap<Key, Value> &map, KeyOf key,
                                            qsizetype n = 10)
    {
        QList<std::pair<Key, Value>> entries(map.begin(), map.end());
        std::stable_sort(entries.begin(), entries.end(),
                         [key](const auto &a, const auto &b) { return key(a.second) > key(b.second); });
        if (entries.size() > n)
            entries.resize(n);
        return entries;
    }
};

// The records of the last `days` calendar days of the clock's time zone, today
// included, in their given order: "7 days" is today and the six days before,
// however long those days are. All records for 0 days.
QList<OrderStat> recordsOfLastDays(const QList<OrderStat> &records, int days,
                                   const platform::Clock &clock = platform::systemClock());

}  // namespace app

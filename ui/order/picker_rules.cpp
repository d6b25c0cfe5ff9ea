/*
 * Works out what the pickers and the not-items dialog show from plain lists and numbers. Customer
 * search returns positions in the caller's list, which stay right only while that list is
 * unchanged. The repeat offers and the not-items entries come back as new sorted lists. The
 * highlight functions store no position: they map the old one to a valid new one, so the caller
 * keeps the result.
 */
#include "ui/order/picker_rules.h"

#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "engine/catalog_item.h"
#include "engine/text_keys.h"
#include "ui/common/short_texts.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace ui {

using app::i18n::tr;
using app::i18n::trf;

QString itemResultLine(const engine::Item &item)
{
    QStringList parts{item.code()};
    // A count of zero leaves the part out, and the line is then the code alone.
    if (item.piecesPerBox())
        parts << trf(QStringLiteral("{0} τεμ/κιβ"), fmt(item.piecesPerBox()));
    return parts.join(QStringLiteral(" · "));
}

QList<qsizetype> customerMatches(const QList<engine::Customer> &customers, const QString &query)
{
    // Query and customer text go through the same norm, so they are compared in one form. A query
    // whose norm is empty matches everybody.
    const QString key = engine::norm(query);
    QList<qsizetype> matches;
    for (qsizetype i = 0; i < customers.size(); ++i) {
        const engine::Customer &customer = customers[i];
        if (key.isEmpty() || engine::norm(customer.code + u' ' + customer.name).contains(key))
            matches << i;
    }
    return matches;
}

QList<RepeatChoice> repeatChoices(const QList<app::OrderStat> &records)
{
    // Pointers into records avoid copying; they are used only within this call, while the list
    // stands still.
    QList<const app::OrderStat *> newest;
    QHash<QString, qsizetype> positionOfKey;
    for (const app::OrderStat &record : records) {
        if (record.items.isEmpty() || record.customer.isEmpty())
            continue;
        // The prefix keeps names and codes apart: a customer named 100 gets n100, one with code
        // 100 gets c100.
        const QString key =
            record.customerCode.isEmpty() ? u'n' + record.customer.toLower() : u'c' + record.customerCode;
        const auto kept = positionOfKey.constFind(key);
        if (kept == positionOfKey.constEnd()) {
            // The size before the append is the index the record is about to get, so the insert
            // has to come first.
            positionOfKey.insert(key, newest.size());
            newest << &record;
        } else if (record.time > newest[*kept]->time) {
            newest[*kept] = &record;
        }
    }
    // Stable, so customers with equal times stay in the order they were first met.
    std::stable_sort(newest.begin(), newest.end(),
                     [](const app::OrderStat *a, const app::OrderStat *b) { return a->time > b->time; });
    QList<RepeatChoice> choices;
    for (const app::OrderStat *record : newest) {
        const QString code = record->customerCode.isEmpty() ? QString() : record->customerCode + QStringLiteral(" · ");
        choices << RepeatChoice{{record->customerCode, record->customer},
                                trf(QStringLiteral("{0}τελευταία {1}/{2} · {3} είδη"), code,
                                    record->time.toString(QStringLiteral("dd")),
                                    record->time.toString(QStringLiteral("MM")), record->items.size())};
    }
    return choices;
}

int keptHighlight(int highlight, int count)
{
    return highlight < count ? highlight : 0;
}

int movedHighlight(int highlight, int count, int step)
{
    // An empty list must leave here, as clamp needs its lower bound not to exceed the upper, and
    // count - 1 would be -1. With 5 results, a step down from 4 stays at 4.
    if (count == 0)
        return highlight;
    return std::clamp(highlight + step, 0, count - 1);
}

QString deskPickerFooter(int count, bool withInactive)
{
    return app::i18n::trCount(count, QStringLiteral("{0} είδος{1}"), QStringLiteral("{0} είδη{1}"),
                              withInactive ? tr(QStringLiteral(" (και ανενεργά)")) : QString());
}

namespace {

// Lower case as Greek is written: a sigma that ends a word is final.
QString greekLower(const QString &text)
{
    static const QRegularExpression wordEndSigma(QStringLiteral("σ(?!\\p{L})"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    // Lowering comes first, so that the pattern meets small sigmas only; one with no letter after
    // it becomes final. ΟΣΟΣ turns into οσος.
    return text.toLower().replace(wordEndSigma, QStringLiteral("ς"));
}

}  // namespace

QList<NotItemEntry> notItemEntries(const QStringList &keys)
{
    QList<NotItemEntry> entries;
    for (const QString &key : keys)
        entries << NotItemEntry{key, greekLower(key)};
    // Sorts by the shown text, while key stays untouched beside it to identify the entry.
    std::sort(entries.begin(), entries.end(),
              [](const NotItemEntry &a, const NotItemEntry &b) { return a.shown < b.shown; });
    return entries;
}

QString notItemsTitle(qsizetype count)
{
    return trf(QStringLiteral("Γραμμές που δεν είναι είδη ({0})"), app::i18n::countText(count));
}

QString notItemsEmptyText()
{
    return tr(QStringLiteral("Καμία. Πατήστε μια κόκκινη γραμμή του email → «Δεν είναι είδος»."));
}

}  // namespace ui

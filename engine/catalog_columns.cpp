/*
 * Finds the columns of a sheet by comparing normalised headers with a rule, trying exact names
 * before contained words, and returns headers as they were written.
 */
#include "engine/catalog_columns_p.h"

#include "engine/text_keys.h"

#include <QHash>
#include <algorithm>

namespace engine {

namespace {

bool containsAny(const QString &text, const QStringList &parts)
{
    // An empty list matches nothing, so a rule without exclusions excludes no header.
    return std::any_of(parts.begin(), parts.end(), [&](const QString &part) { return text.contains(part); });
}

}  // namespace

QStringList headersWithWords(const QStringList &headers, const ColumnRule &rule)
{
    QStringList chosen;
    for (const QString &header : headers) {
        const QString key = norm(header);
        // The rule's words are not normalised here, unlike its exact names, so they must be
        // written in norm form.
        if (containsAny(key, rule.words) && !containsAny(key, rule.excluded))
            chosen.append(header);
    }
    return chosen;
}

std::optional<QString> pickCol(const QStringList &headers, const ColumnRule &rule)
{
    QHash<QString, QString> byKey;
    // Of headers with equal norms, the last one is kept.
    for (const QString &header : headers)
        byKey.insert(norm(header), header);
    for (const QString &name : rule.exact) {
        const auto found = byKey.constFind(norm(name));
        if (found != byKey.constEnd())
            return *found;
    }
    const QStringList candidates = headersWithWords(headers, rule);
    if (candidates.isEmpty())
        return std::nullopt;
    return candidates.first();
}

QString listedHeaders(const QStringList &headers)
{
    return headers.mid(0, 12).join(u", ");
}

}  // namespace engine

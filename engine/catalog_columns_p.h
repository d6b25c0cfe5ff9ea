#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// How a column of an ERP export is recognised. Headers are compared in their
// norm form, so "Κωδ. Είδους" is ΚΩΔ ΕΙΔΟΥΣ and "E-mail" is E MAIL.
struct ColumnRule {
    QStringList exact;       // tried first, in this order (not the file's)
    QStringList words;       // else a header containing one of these
    QStringList excluded{};  // ... and none of these
};

// The header of the column, or none.
std::optional<QString> pickCol(const QStringList &headers, const ColumnRule &rule);

// Every header, in file order, that the rule's words select (exact names aside).
QStringList headersWithWords(const QStringList &headers, const ColumnRule &rule);

// The headers named in a refusal: the first twelve, joined with ", ".
QString listedHeaders(const QStringList &headers);

}  // namespace engine

#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace engine {

// The word tables of line classification. All hold upper-case, accent-free text.

// Texts that mark contact or header information («ΤΗΛ», «@», «Δ.Ο.Υ»).
const QStringList &contactWords();
// True when the upper-case text contains one of the contact words; one that
// starts with a letter only where no letter stands before it.
bool containsContactWord(QStringView upperText);

// Towns and areas; a whole-word match marks an address when the line holds a digit.
const QStringList &placeNames();

// The only words allowed after the keyword of a total line.
const QSet<QString> &totalLineWords();

// Column titles of order tables.
const QSet<QString> &headerWords();
const QSet<QString> &quantityColumnWords();
const QSet<QString> &unitColumnWords();

// What opens a block that is not part of the order: slow-moving stock lists and
// return requests (phrases of the norm form), and the header of a stock table
// (a stock word together with an item-column word).
const QStringList &notOrderPhrases();
const QSet<QString> &stockWords();
const QSet<QString> &itemColumnWords();

// Words that never identify a product and never take part in a learned key.
const QSet<QString> &stopWords();

}  // namespace engine

#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The word tables of the spoken-order parser, all keyed by plainUpper: Δύο, δυο
// and ΔΥΟ are all found as ΔΥΟ.
namespace engine {

// Number words (ΜΗΔΕΝ to ΧΙΛΙΑ) and their values.
const QHash<QString, int> &spokenNumbers();
// Fraction words and their decimal texts with a comma (ΕΝΑΜΙΣΙ "1,5", ΜΙΣΟ "0,5").
const QHash<QString, QString> &spokenFractions();
// Size words and the short form glued to the number before them (ΜΛ "ml").
const QHash<QString, QString> &spokenMeasures();

// Words and marks that can end an item.
const QSet<QString> &spokenSeparators();
const QSet<QString> &spokenBoxWords();
const QSet<QString> &spokenPieceWords();
// Dropped from lines; also ignored when a phrase is tested for the end of dictation.
const QSet<QString> &spokenFillers();

// Command words.
const QSet<QString> &spokenDeleteWords();
const QSet<QString> &spokenAllWords();
const QSet<QString> &spokenDoneWords();
const QSet<QString> &spokenCorrectionWords();

}  // namespace engine

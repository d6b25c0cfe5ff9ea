#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace engine {

// The vocabulary and the expressions that recognise quantities. Every text they
// are matched against has been through lat(plainUpper(...)), so the unit words
// are kept in that form too (ΚΙΒΩΤΙΑ is held as K, I, B, Ω, T, I, A).

// Alternations of unit words, longest forms before their prefixes.
const QString &boxUnits();
const QString &pieceUnits();
// "(?:" + boxUnits + "|" + pieceUnits + ")".
const QString &qtyUnits();

// Words that make the number before them a size, not a quantity (lat form).
const QSet<QString> &sizeWords();

// Number words and their values («ΔΥΟ» → 2).
const QHash<QString, int> &numberWords();
// The lat form of every number word, mapped to the word.
const QHash<QString, QString> &_latBack();

// A number word directly followed by a unit word.
const QRegularExpression &_numWordsRe();
// Pack descriptions in names and price lists («ΚΙΒ 12 ΤΜΧ», «6X70CL»).
const QRegularExpression &_packInName();

// The shapes of a quantity, tried in this order by qtyUnit.
const QRegularExpression &_qParen();
const QRegularExpression &_qNumUnit();
const QRegularExpression &_qUnitNum();
const QRegularExpression &_qXBox();
const QRegularExpression &_qX();
const QRegularExpression &_qXn();

const QRegularExpression &_qBoxWord();
const QRegularExpression &_splitParts();
const QRegularExpression &_qtyOnly();

// Whole-text expressions.
const QRegularExpression &_boxFull();
const QRegularExpression &_int4();
const QRegularExpression &_dec4();
// A word that is only a quantity or a unit («3», «(2)», «6KIB», «KIB», «X12»);
// always matched against the lat form of the word.
const QRegularExpression &_qtyToken();
// A word of a product line that states a quantity or a size, not the product
// (the word in either script).
bool isQuantityWord(const QString &word);
// A size word that canon produces («700ML»): ASCII digits, then "ML".
bool isDigitsMl(QStringView word);

}  // namespace engine

#pragma once

#include <QList>
#include <QString>

namespace engine {

class Item;

// The letters and digits of a lat upper-case text: A to Z, Α to Ω, 0 to 9.
inline bool isCapital(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'Α' && c <= u'Ω');
}
inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// What a drink comes in. Items that differ only by it («ΚΟΥΤΙ» / «ΦΙΑΛΗ» / «PET»)
// are told apart by the pack word of the line.
enum class Pack : quint8 { none = 0, can = 1, bottle = 2, pet = 4 };
// A set of packs, one bit each.
using Packs = quint8;

// The pack a word names, in its lat form («KOYTI», «ΦIAΛH», «ΓYAΛI», «PET»,
// «CAN»); a glass is a bottle.
Pack packOfWord(QStringView latWord);

// The packs that the words of a lat upper-case text name.
Packs packsIn(QStringView latText);

// The volumes written with their unit in a lat upper-case text, in
// millilitres: «0,7L» 700, «33CL» 330, «1,5 ΛΙΤ» 1,500.
QList<double> volumesIn(QStringView latText);

// A number written without a unit that commonly gives a drink's size:
// 250, 330, 500, 750 or 1000 (ml), 0,5, 1, 1,5 or 2 (l).
bool isContainerSize(double number);

// Two volumes in millilitres, equal to the millilitre.
bool sameVolume(double a, double b);

// The number without a unit names the volume: as millilitres, or as litres.
bool namesVolume(double number, double millilitres);
bool namesAnyVolume(double number, const QList<double> &millilitres);

// An item's name as pack words and volumes are read from: lat(plainUpper(name)).
QString latName(const Item &item);
// The pack the name says, its pack description left out (the «ΦΙΑΛ» of «ΚΙΒ 6
// ΦΙΑΛ» counts pieces); none for a name that says none, or says two.
Pack packIn(QStringView latName);

}  // namespace engine

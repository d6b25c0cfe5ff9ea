#include "engine/order_number_p.h"

#include "engine/expressions.h"
#include "engine/invisible_characters_p.h"
#include "engine/text_keys.h"

namespace engine {

namespace {

// A number label and a number of any length, matched against plainUpper text.
const QRegularExpression &plainOrderNumber()
{
    static const QRegularExpression expression = re(QStringLiteral(
        R"((?<![\p{L}\p{N}])(?:(?:ΑΡ|ΑΡΙΘ|ΑΡΙΘΜΟΣ|ΝΟΥΜΕΡΟ)\.?\s*ΠΑΡΑΓΓΕΛΙΑΣ|ΠΑΡΑΓΓΕΛΙΑ[Σ]?\s*(?:ΝΟΥΜΕΡΟ|ΑΡΙΘΜΟΣ|ΑΡ|ΝΟ|NO|NR|#))"
        R"(|ORDER\s*(?:NO|NR|NUMBER|#)|P\.?\s?O\.?\s*(?:NO|NR|#))\.?\s*[:#]?\s*\d)"));
    return expression;
}

bool startsAWord(const QString &text, qsizetype at)
{
    return at == 0 || !text[at - 1].isLetterOrNumber();
}

}  // namespace

// The blank runs are possessive: what lies between them never starts with a
// blank, so giving blanks back finds no other match, while trying every split
// of a long run exhausts the matcher's step limit and loses a number further on.
const QRegularExpression &_orderRe()
{
    static const QRegularExpression expression = re(QStringLiteral(
        R"((?:P\s?O|ORDER|ORDINE|COMMANDE|PEDIDO|BESTELLUNG|ΠΑΡΑΓΓΕΛΙΑ[Σ]?)\s*+(?:NO|NR|N|NUM(?:BER|ERO)?|#|ΑΡ|ΑΡΙΘΜΟΣ)?\.?\s*+[:#]?\s*+(\d[A-Z0-9\-/]{2,}))"));
    return expression;
}

bool isOrderNumberLine(QStringView line)
{
    const QString upper = plainUpper(withoutInvisible(line.toString()));
    if (plainOrderNumber().match(upper).hasMatch())
        return true;
    // Inside a word («CAMPO 500») the label is a name's letters.
    for (auto matches = _orderRe().globalMatch(upper); matches.hasNext();) {
        if (startsAWord(upper, matches.next().capturedStart()))
            return true;
    }
    return false;
}

}  // namespace engine

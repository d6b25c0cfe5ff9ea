/*
 * Both ends of the conversation about an order page: the instructions a model gets, and the parser
 * that turns its plain text answer into a customer and item lines. The two are coupled, since the
 * parser relies on the customer mark and the one-item-per-line layout that the prompt demands. A
 * third function builds company-specific hints as extra prompt text, in a form that can be
 * appended directly to the instructions.
 */
#include "ai/transcript.h"

#include "engine/expressions.h"

namespace ai {

const QString &readingPrompt()
{
    // The "ΠΕΛΑΤΗΣ:" line asked for here is what parseTranscript() looks for, so change the two
    // together. The closing rule, to output nothing for a page without an order, gives a reading
    // with no customer and no lines.
    static const QString prompt =
        QStringList{
            QStringLiteral("You transcribe purchase orders for a Greek wholesale distributor of drinks and food "
                           "supplies. The input is a scan or a phone photo of an order, often handwritten, in Greek "
                           "and/or Latin script."),
            QStringLiteral("Output plain text only, no commentary and no markdown:"),
            QStringLiteral("- If the customer (shop or company name) is written, the first line is: ΠΕΛΑΤΗΣ: <name>"),
            QStringLiteral("- Then one line per ordered item: <quantity> <unit if written> <product description>"),
            QStringLiteral("Write the quantity in digits. Keep units as written (κιβ, τεμ, φ, κ, cs…). Keep product "
                           "names as written, in their original language and script; do not translate or expand "
                           "them, and do not guess product codes. Fix only obvious letter-shape ambiguities. If a "
                           "word is illegible write [?] in its place. Skip crossed-out items, prices, totals, dates, "
                           "addresses, phones and signatures. If the page contains no order, output nothing."),
            QStringLiteral("SCRIPT RULE (most important): copy every letter in the SAME alphabet it is written in. "
                           "Brand and product names are usually written in LATIN letters (English, Spanish, Italian, "
                           "French) even when the unit is Greek. Never transliterate Latin words into Greek letters "
                           "and never Greek into Latin."),
            QStringLiteral("Examples of correct lines:"),
            QStringLiteral("2 κιβ MIXER STRAWBERRY"),
            QStringLiteral("1 τεμ GIFFARD LIQUEUR PEACH"),
            QStringLiteral("6 φ ΜΑΣΤΙΧΑ ΧΙΟΥ"),
            QStringLiteral("Units: κιβ (or κ) = boxes, τεμ (or τ) = pieces, φ = bottles. A line with only a dash or "
                           "ditto mark (-\"-, -||-) repeats the unit of the line above."),
        }
            .join(u'\n');
    return prompt;
}

mail::AiReading parseTranscript(const QString &text)
{
    // Runs of marks are cut at the two ends of a line and left alone inside it, so the hyphen in a
    // product name stays.
    static const QRegularExpression bullets = engine::re(QStringLiteral("^[-•*]+|[-•*]+$"));
    static const QString customerMark = QStringLiteral("ΠΕΛΑΤΗΣ:");
    mail::AiReading reading;
    for (const QString &raw : text.split(u'\n')) {
        // The second trim drops the blank a removed bullet leaves: "- 2 κιβ MIXER" becomes " 2 κιβ
        // MIXER" and then "2 κιβ MIXER". A rule such as "---" becomes empty and is skipped below.
        const QString line = raw.trimmed().remove(bullets).trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("```")))
            continue;
        // Upper case serves the comparison alone; the name is cut from the line as written.
        // "Πελατης: Cafe Uno" gives "Cafe Uno". The first colon is the mark's own, so a later
        // colon stays in the name.
        if (line.toUpper().startsWith(customerMark))
            reading.customer = line.mid(line.indexOf(u':') + 1).trimmed();
        else
            reading.lines.append(line);
    }
    return reading;
}

QString ocrHints(const QStringList &products, const QList<ReadingFix> &fixes)
{
    // Each section opens with a line break because the hints are appended to a prompt that ends
    // without one.
    QString hints;
    if (!products.isEmpty())
        hints += QStringLiteral("\nProducts this company often orders (use the exact spelling ONLY when a handwritten "
                                "word clearly is one of them; never add products that are not written):\n")
                 + products.join(u'\n');
    if (!fixes.isEmpty()) {
        QStringList pairs;
        // One pair per line, the misreading in quotes and the meant item after the arrow: "MIXR" →
        // MIXER.
        for (const auto &[read, meant] : fixes)
            pairs.append(u'"' + read + QStringLiteral("\" → ") + meant);
        hints += QStringLiteral("\nPast reading mistakes on this company's orders and what was actually meant (learn "
                                "the handwriting):\n")
                 + pairs.join(u'\n');
    }
    return hints;
}

}  // namespace ai

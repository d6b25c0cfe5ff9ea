#pragma once

// Hover help. Every tooltip is plain text: outside text is never read as markup.
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace ui {

// How long the pointer rests before help appears, and how long it stays.
inline constexpr std::chrono::milliseconds tooltipRest{450};
inline constexpr std::chrono::milliseconds fullTextRest{600};
inline constexpr std::chrono::milliseconds tooltipShown{6000};

// The help sentence of a Greek control label, untranslated; none when the
// table has no row for it.
std::optional<QString> helpSentence(const QString &greekLabel);

// Gives the control the help of its label, shown in the display language: the
// label may be shown in English, its Greek form finds the row. A label without
// a row leaves the control as it is.
QWidget *tipped(const QString &label, QWidget *control);

// The whole text as the display's tooltip when, trimmed, it is longer than 9
// characters; otherwise the display keeps no tooltip. For cut-off cells.
QWidget *fullText(const QString &text, QWidget *display);

// The text as the widget's tooltip, shown as written after the rest given.
void setPlainToolTip(QWidget *widget, const QString &text, std::chrono::milliseconds rest = tooltipRest);

// A tooltip text that shows the text as written (for item views' cells).
QString plainToolTipText(const QString &text);
// How long the pointer rests on the widget before its tooltips show.
void setToolTipRest(QWidget *widget, std::chrono::milliseconds rest);

}  // namespace ui

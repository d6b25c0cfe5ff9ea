#pragma once

#include <QString>
#include <optional>

namespace engine {

// One order line. The three totals are filled from the catalog after analysis
// and never stored.
struct Row {
    // Who the row is while its order is open, so that a selection or an edit
    // stays on it after the rows change; 0 until the order gives it one.
    quint64 id = 0;
    QString src{};
    QString code{};
    QString name{};
    QString qty{};
    QString unit{};
    QString how{};
    int score = 0;
    std::optional<double> piecesPerBox{};
    std::optional<double> pieces{};
    std::optional<double> boxes{};
};

// How rows are found and the units they carry: data words, stored and compared,
// never translated.
namespace how {
inline const QString learned = QStringLiteral("μάθηση");
inline const QString code = QStringLiteral("κωδικός");
inline const QString description = QStringLiteral("περιγραφή");
// Rows set by a person or a tool rather than found by the analysis.
inline const QString repeat = QStringLiteral("επανάληψη");
inline const QString manual = QStringLiteral("χειροκίνητα");
inline const QString correction = QStringLiteral("διόρθωση");
inline const QString assistant = QStringLiteral("βοηθός");
}  // namespace how

inline const QString unitPieces = QStringLiteral("ΤΕΜ");
inline const QString unitBoxes = QStringLiteral("ΚΙΒ");

// Rows under this score are marked for checking.
constexpr int sureScore = 90;
// The most that a match on thin evidence may score.
constexpr int thinEvidenceCap = 89;

}  // namespace engine

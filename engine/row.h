#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine {

// One order line. The three totals are filled from the catalog after analysis
// and never stored.
struct Row {
    QString src;
    QString code;
    QString name;
    QString qty;
    QString unit;
    QString how;
    int score = 0;
    std::optional<double> piecesPerBox;
    std::optional<double> pieces;
    std::optional<double> boxes;

    nlohmann::ordered_json toJson() const;
};

// How rows are found and the units they carry: data words, stored and compared,
// never translated.
namespace how {
inline const QString learned = QStringLiteral("μάθηση");
inline const QString code = QStringLiteral("κωδικός");
inline const QString description = QStringLiteral("περιγραφή");
}  // namespace how

inline const QString unitPieces = QStringLiteral("ΤΕΜ");
inline const QString unitBoxes = QStringLiteral("ΚΙΒ");

// Rows under this score are marked for checking.
constexpr int sureScore = 90;
// The most that a match on thin evidence may score.
constexpr int thinEvidenceCap = 89;

}  // namespace engine

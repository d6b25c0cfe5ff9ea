#pragma once

// How an inbox entry shows in lists: its round avatar and its status pill.
#include "ui/common/meaning_colors.h"

#include <QString>
#include <QWidget>

namespace app {
class AppState;
}
namespace mail {
struct MailHeader;
}

namespace ui {

class Pill;

struct PillText {
    QString text;
    PillKind kind;
    bool operator==(const PillText &) const = default;
};

// Sent first, then not an order, then the open order's rows to check, then
// the clerk's edits that have not left, else new.
PillText mailPillFor(bool sent, bool orderOrScan, int openRowsToCheck, bool edited = false);
PillText mailPillOf(const app::AppState &state, const mail::MailHeader &entry);
Pill *mailPill(const app::AppState &state, const mail::MailHeader &entry, QWidget *parent = nullptr);

enum class AvatarSymbol { initials, sent, microphone, repeat, chat, camera };

struct AvatarLook {
    QRgb color;
    AvatarSymbol symbol;
    QString initials;  // for AvatarSymbol::initials
    bool operator==(const AvatarLook &) const = default;
};

AvatarLook avatarLookOf(const app::AppState &state, const mail::MailHeader &entry);

// A filled circle with the entry's initials or symbol in white.
class MailAvatar final : public QWidget {
    Q_OBJECT

public:
    MailAvatar(AvatarLook look, int size, QWidget *parent = nullptr);
    const AvatarLook &look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarLook m_look;
};

MailAvatar *mailAvatar(const app::AppState &state, const mail::MailHeader &entry, int size = 40,
                       QWidget *parent = nullptr);

}  // namespace ui

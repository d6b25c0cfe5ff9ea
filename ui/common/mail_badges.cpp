/*
 * Derives an inbox entry's pill and avatar from the application's state, then draws the avatar.
 * mailPillOf and avatarLookOf gather the facts into plain values that can be compared without a
 * widget; mailPill and mailAvatar wrap those values in widgets. Both ask first whether the entry
 * was sent, so that outranks whatever else is known of it.
 */
#include "ui/common/mail_badges.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "mail/mail_types.h"
#include "ui/common/mail_badges_p.h"
#include "ui/common/pill.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

namespace {

bool orderOrScan(const app::AppState &state, const mail::MailHeader &entry)
{
    return state.isOrder(entry) || app::AppState::isScan(entry.id);
}

// Meant for ids already known to be scans: one without a listed ending gets the camera. The
// endings are matched with their case.
AvatarSymbol scanSymbol(const QString &id)
{
    if (id.endsWith(QLatin1String(".voice")))
        return AvatarSymbol::microphone;
    if (id.endsWith(QLatin1String(".repeat")))
        return AvatarSymbol::repeat;
    if (id.endsWith(QLatin1String(".msg")))
        return AvatarSymbol::chat;
    return AvatarSymbol::camera;
}

}  // namespace

void drawSymbol(QPainter &painter, AvatarSymbol symbol, QRectF box, const QColor &color)
{
    const qreal s = box.width();
    // A ninth of the box, but at least 1.5: a box of 18 gets strokes of 2, and below 13.5 the
    // minimum holds.
    QPen pen(color, std::max<qreal>(1.5, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Maps fractions of the box to painter coordinates, so the shapes below scale with it. The
    // width serves for both axes, hence the square box.
    const auto at = [&box, s](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    switch (symbol) {
    case AvatarSymbol::sent: {
        const QPointF tick[] = {at(0.15, 0.52), at(0.40, 0.76), at(0.85, 0.28)};
        painter.drawPolyline(tick, 3);
        break;
    }
    case AvatarSymbol::microphone:
        painter.drawRoundedRect(QRectF(at(0.36, 0.08), at(0.64, 0.58)), s * 0.14, s * 0.14);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock; this
        // runs from the left through the bottom to the right, a cradle under the capsule.
        painter.drawArc(QRectF(at(0.22, 0.22), at(0.78, 0.72)), 180 * 16, 180 * 16);
        painter.drawLine(at(0.5, 0.72), at(0.5, 0.9));
        break;
    case AvatarSymbol::repeat: {
        const QRectF ring(at(0.15, 0.15), at(0.85, 0.85));
        // From 60 degrees over 280 to 340, which leaves a gap of 80 degrees at the right; the
        // arrow head sits at the 60 degree end.
        painter.drawArc(ring, 60 * 16, 280 * 16);
        const QPointF head[] = {at(0.62, 0.08), at(0.70, 0.22), at(0.55, 0.30)};
        painter.drawPolyline(head, 3);
        break;
    }
    case AvatarSymbol::chat: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(at(0.1, 0.14), at(0.9, 0.7)), s * 0.16, s * 0.16);
        painter.drawPath(bubble);
        const QPointF tail[] = {at(0.3, 0.7), at(0.24, 0.9), at(0.48, 0.7)};
        painter.drawPolyline(tail, 3);
        break;
    }
    case AvatarSymbol::camera:
        painter.drawRoundedRect(QRectF(at(0.08, 0.28), at(0.92, 0.84)), s * 0.1, s * 0.1);
        painter.drawLine(at(0.36, 0.28), at(0.42, 0.16));
        painter.drawLine(at(0.42, 0.16), at(0.58, 0.16));
        painter.drawLine(at(0.58, 0.16), at(0.64, 0.28));
        painter.drawEllipse(QRectF(at(0.36, 0.40), at(0.64, 0.68)));
        break;
    // paintEvent writes initials as text, so there is nothing to draw here.
    case AvatarSymbol::initials:
        break;
    }
}

// The first match wins: an unsent order with 3 rows to check and edits shows the 3 rows, and the
// edits show only once that count is 0.
PillText mailPillFor(bool sent, bool isOrderOrScan, int openRowsToCheck, bool edited)
{
    if (sent)
        return {app::i18n::tr(QStringLiteral("στάλθηκε")), PillKind::ok};
    if (!isOrderOrScan)
        return {app::i18n::tr(QStringLiteral("όχι παραγγελία")), PillKind::grey};
    if (openRowsToCheck > 0)
        return {app::i18n::trf(QStringLiteral("{0} έλεγχος"), openRowsToCheck), PillKind::warn};
    if (edited)
        return {app::i18n::tr(QStringLiteral("με αλλαγές")), PillKind::warn};
    return {app::i18n::tr(QStringLiteral("νέα")), PillKind::blue};
}

PillText mailPillOf(const app::AppState &state, const mail::MailHeader &entry)
{
    const std::shared_ptr<app::Order> &open = state.currentOrder();
    // Rows to check are known only for the order now open. Any other entry counts 0 and goes on to
    // the edited or new pill.
    const int toCheck = open && open->header.id == entry.id ? open->toCheck() : 0;
    return mailPillFor(state.sentIds().contains(entry.id), orderOrScan(state, entry), toCheck,
                       state.keptOrders().edited(entry.id));
}

Pill *mailPill(const app::AppState &state, const mail::MailHeader &entry, QWidget *parent)
{
    PillText pill = mailPillOf(state, entry);
    return new Pill(std::move(pill.text), pill.kind, parent);
}

AvatarLook avatarLookOf(const app::AppState &state, const mail::MailHeader &entry)
{
    // The address stands in for a missing name, in the colour as well as the initials. With both
    // empty the initials are "?".
    const QString name = entry.fromName.isEmpty() ? entry.fromEmail : entry.fromName;
    if (state.sentIds().contains(entry.id))
        return {sentAvatarColor, AvatarSymbol::sent, {}};
    // A scan counts as an order here, so it never turns grey.
    const QRgb color = orderOrScan(state, entry) ? avatarColor(name) : notOrderAvatarColor;
    if (app::AppState::isScan(entry.id))
        return {color, scanSymbol(entry.id), {}};
    return {color, AvatarSymbol::initials, initials(name)};
}

// The look is a snapshot without a setter; a changed state needs a new avatar.
MailAvatar::MailAvatar(AvatarLook look, int size, QWidget *parent) : QWidget(parent), m_look(std::move(look))
{
    setFixedSize(size, size);
}

void MailAvatar::paintEvent(QPaintEvent *)
{
    const QColor sign = appColors(*this).onMark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_look.color));
    painter.drawEllipse(rect());
    if (m_look.symbol == AvatarSymbol::initials) {
        QFont font = painter.font();
        // Qt needs a pixel size above 0, hence the minimum; a 40 pixel avatar gets 14.
        font.setPixelSize(std::max(1, int(0.36 * width())));
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(sign);
        painter.drawText(rect(), Qt::AlignCenter, m_look.initials);
        return;
    }
    // Symbols keep their size whatever the avatar's: at 40 pixels a box of 19 starts at 10.5, the
    // tick's box of 20 at 10.
    const qreal side = m_look.symbol == AvatarSymbol::sent ? 20 : 19;
    drawSymbol(painter, m_look.symbol, QRectF(QPointF(width() - side, height() - side) / 2, QSizeF(side, side)), sign);
}

MailAvatar *mailAvatar(const app::AppState &state, const mail::MailHeader &entry, int size, QWidget *parent)
{
    return new MailAvatar(avatarLookOf(state, entry), size, parent);
}

}  // namespace ui

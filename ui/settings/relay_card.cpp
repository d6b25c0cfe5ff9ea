/*
 * Three buttons all lead to one call, AppState::setupPylonBridge, and the card redraws itself from
 * what comes back. Each click starts run, which puts setUp under m_operation; setUp merges the
 * answer into m_reply, and refresh turns m_reply, m_status and the busy flag into texts, lines and
 * enabled buttons. setUp does not redraw after it has stored an answer: that is left to the
 * callback m_operation holds, which is refresh. The connection lines are thrown away and built
 * anew on each refresh, so nothing that has to last may be kept in them.
 */
#include "ui/settings/relay_card.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/clear_layout_p.h"
#include "ui/common/flow_layout.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/painted_icon_p.h"
#include "ui/common/plain_label.h"
#include "ui/common/snack_host.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace ui {

namespace {

// The one member that mergedRelayReply does not carry over from an earlier answer. Its presence,
// not its value, decides whether showLines adds the password line.
const std::string passwordKey = "password";

// Only a JSON true counts. A missing member, a null, a 1 or the text "true" all give false, and
// the card then shows the connection details.
bool managed(const platform::Json &reply)
{
    const auto found = reply.find("managed");
    return found != reply.end() && found->is_boolean() && found->get<bool>();
}

// A missing member and a null both give an empty text, so showLines still adds that line, with an
// empty value. Any other JSON type goes through platform::textForm.
QString member(const platform::Json &reply, const char *key)
{
    const auto found = reply.find(key);
    return found == reply.end() || found->is_null() ? QString() : platform::textForm(*found);
}

// A power sign: a ring open at the top and a bar through the opening.
QIcon powerIcon(const QColor &colour)
{
    return paintedIcon(18, colour, [](QPainter &painter) {
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // starts at 125 degrees and runs 290, to 415, which is 55: the gap from 55 to 125 is
        // centred on 90, the top.
        painter.drawArc(QRectF(3, 3.5, 12, 12), 125 * 16, 290 * 16);
        // The arc's box runs from x = 3 to 15, so x = 9 puts the bar in the middle of the gap.
        painter.drawLine(QPointF(9, 1.5), QPointF(9, 8.5));
    });
}

// Two overlapping sheets, drawn so that no font needs the sign.
QIcon copyIcon(const QColor &colour)
{
    // 36 pixels at a ratio of 2 make 18 logical units, so the coordinates below lie in an 18 by 18
    // square and the sign stays sharp on dense screens. The ratio has to be set before the painter
    // opens on the pixmap.
    QPixmap pixmap(36, 36);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(6.5, 2.5, 9, 11), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(2.5, 5.5, 9, 11), 1.5, 1.5);
    return QIcon(pixmap);
}

// A line's label or value: as wide as its text on one line where the card has
// the room, wrapped where it has not, as on a phone.
class LineText final : public QLabel {
public:
    // Plain text keeps a value from the reply literal: a "<" in it is shown as it is and not read
    // as markup.
    LineText(QWidget *parent, const QString &objectName, const QString &text) : QLabel(parent)
    {
        setObjectName(objectName);
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setText(text);
    }

    // A wrapping QLabel suggests a width of its own choosing, which can break a short value
    // although there is room. This hint asks for the full line instead; word wrap stays on for
    // when the layout gives less.
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // Without a wrap flag and with the largest rectangle a widget can have, the text is
        // measured unbroken.
        const QSize oneLine =
            fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, text()).size();
        return oneLine
               + QSize(2 * margin() + margins.left() + margins.right(),
                       2 * margin() + margins.top() + margins.bottom());
    }
};

}  // namespace

// With {host: a, password: p} shown, a reply {host: b} gives {host: b}: the new host wins and the
// old password goes. A reply that is not an object changes no other member but drops the password
// too.
platform::Json mergedRelayReply(const platform::Json &shown, const platform::Json &reply)
{
    // The first call finds a null here and starts from an empty object. The result is therefore an
    // object in each case, and refresh, which tests for null, takes the card as answered from then
    // on.
    platform::Json merged = shown.is_object() ? shown : platform::Json::object();
    if (reply.is_object())
        merged.update(reply);
    if (!reply.is_object() || !reply.contains(passwordKey))
        merged.erase(passwordKey);
    return merged;
}

// Members are initialised in the order the header declares them. m_lines and m_ipRow have to come
// before the layout, labels, field and buttons that take them as parent.
RelayCard::RelayCard(app::AppState &state, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
    , m_title(plainLabel(this, QStringLiteral("relayCardTitle")))
    , m_text(plainLabel(this, QStringLiteral("relayCardText")))
    , m_activate(
          labelledButton(this, QStringLiteral("relayActivate"), QStringLiteral("Ενεργοποίηση για το Pylon μου"), true))
    , m_lines(new QWidget(this))
    , m_linesLayout(new QGridLayout(m_lines))
    , m_ipRow(new QWidget(this))
    , m_ipLabel(plainLabel(m_ipRow, QStringLiteral("relayIpLabel")))
    , m_ip(new QLineEdit(m_ipRow))
    , m_ipHelp(plainLabel(m_ipRow, QStringLiteral("relayIpHelp")))
    , m_saveIp(labelledButton(m_ipRow, QStringLiteral("relaySaveIp"), QStringLiteral("Αποθήκευση IP")))
    , m_newPassword(labelledButton(m_ipRow, QStringLiteral("relayNewPassword"), QStringLiteral("Νέος κωδικός")))
    , m_progress(new QProgressBar(this))
    , m_statusLine(plainLabel(this, QStringLiteral("relayStatus")))
{
    setObjectName(QStringLiteral("relayCard"));
    setProperty("card", true);
    m_title->setProperty("role", QStringLiteral("title"));
    m_text->setWordWrap(true);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setHorizontalSpacing(16);
    m_linesLayout->setVerticalSpacing(4);
    // The values' column takes the spare width, which keeps the copy buttons at the right edge.
    m_linesLayout->setColumnStretch(1, 1);
    m_ip->setObjectName(QStringLiteral("relayIp"));
    // This only picks the on-screen keyboard. It checks nothing, so whatever is typed goes to the
    // call, trimmed.
    m_ip->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_ip->setMaximumWidth(240);
    m_ipHelp->setProperty("tone", QStringLiteral("outline"));
    m_ipLabel->setWordWrap(true);
    m_ipHelp->setWordWrap(true);
    // The buttons go under the field where the card is narrow, as on a phone.
    auto *ipControls = new QWidget(m_ipRow);
    auto *controlsLayout = new FlowLayout(ipControls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->addWidget(m_ip);
    controlsLayout->addWidget(m_saveIp);
    controlsLayout->addWidget(m_newPassword);
    auto *ipLayout = new QVBoxLayout(m_ipRow);
    ipLayout->setContentsMargins(0, 8, 0, 0);
    ipLayout->setSpacing(6);
    ipLayout->addWidget(m_ipLabel);
    ipLayout->addWidget(ipControls);
    ipLayout->addWidget(m_ipHelp);
    m_progress->setObjectName(QStringLiteral("relayProgress"));
    // An empty range makes the bar a moving busy sign without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_statusLine->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    layout->addWidget(m_activate, 0, Qt::AlignLeft);
    layout->addWidget(m_lines);
    layout->addWidget(m_ipRow);
    layout->addWidget(m_progress);
    layout->addWidget(m_statusLine);

    // No value means that no IP is passed on. This differs from the save button below, which
    // passes an empty text when the field is blank.
    connect(m_activate, &QPushButton::clicked, this, [this] { platform::runInBackground(run(std::nullopt, false)); });
    connect(m_saveIp, &QPushButton::clicked, this,
            [this] { platform::runInBackground(run(m_ip->text().trimmed(), false)); });
    connect(m_newPassword, &QPushButton::clicked, this, [this] { platform::runInBackground(run(std::nullopt, true)); });
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &RelayCard::refresh);
    paintIcons();
    refresh();
}

// The icons are pixmaps with their colour drawn in, so a new palette does not reach them unless
// they are painted again.
void RelayCard::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintIcons();
}

// Recolours the copy buttons that exist at this moment; those built later take the palette's
// colour in addLine.
void RelayCard::paintIcons()
{
    m_activate->setIcon(powerIcon(QColor::fromRgba(colorScheme(brightnessOf(palette())).onPrimary)));
    for (QPushButton *copy : findChildren<QPushButton *>(QStringLiteral("relayCopy")))
        copy->setIcon(copyIcon(palette().color(QPalette::ButtonText)));
}

// Expects an emptied grid, as rows count from 0. Without a password the closing line lands in row
// 4; with one, the password takes row 4, the warning row 5 across all three columns, and the
// closing line row 6.
void RelayCard::showLines()
{
    int row = 0;
    addLine(row++, QStringLiteral("Διεύθυνση Server"), member(m_reply, "host"), false);
    addLine(row++, QStringLiteral("Θύρα"), member(m_reply, "port"), false);
    addLine(row++, QStringLiteral("Alias Βάσης"), member(m_reply, "database"), false);
    addLine(row++, QStringLiteral("Όνομα Χρήστη"), member(m_reply, "user"), false);
    if (m_reply.contains(passwordKey)) {
        addLine(row++, QStringLiteral("Κωδικός"), member(m_reply, "password"), true);
        auto *warning = plainLabel(m_lines, QStringLiteral("relayPasswordWarning"));
        warning->setProperty("tone", QStringLiteral("error"));
        warning->setWordWrap(true);
        warning->setText(app::i18n::tr(QStringLiteral("Αντιγράψτε τον τώρα: δεν θα ξαναφανεί.")));
        m_linesLayout->addWidget(warning, row++, 0, 1, 3);
        warning->show();
    }
    // This text is fixed and does not come from the reply. It begins with a semicolon because it
    // is appended to what already stands in the field.
    addLine(row++, QStringLiteral("Στο τέλος της Σύνδεσης"), QStringLiteral("; SslMode=Required; CharSet=utf8mb4"),
            false);
}

// The secret flag only makes the value bold; it is readable and can be copied like the others.
void RelayCard::addLine(int row, const QString &greekLabel, const QString &value, bool secret)
{
    auto *label = new LineText(m_lines, QStringLiteral("relayLineLabel"), app::i18n::tr(greekLabel));
    auto *shown = new LineText(m_lines, QStringLiteral("relayLineValue"), value);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (secret)
        shown->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto *copy = new QPushButton(m_lines);
    copy->setObjectName(QStringLiteral("relayCopy"));
    copy->setProperty("flat", true);
    copy->setIcon(copyIcon(palette().color(QPalette::ButtonText)));
    setPlainToolTip(copy, app::i18n::tr(QStringLiteral("Αντιγραφή")));
    // The button holds its own copy of the value, so it needs neither the label nor m_reply when
    // clicked.
    connect(copy, &QPushButton::clicked, this, [this, value] {
        QGuiApplication::clipboard()->setText(value);
        showSnack(this, app::i18n::tr(QStringLiteral("Αντιγράφηκε")));
    });
    m_linesLayout->addWidget(label, row, 0, Qt::AlignVCenter);
    m_linesLayout->addWidget(shown, row, 1, Qt::AlignVCenter);
    m_linesLayout->addWidget(copy, row, 2, Qt::AlignVCenter);
    // A widget created under a parent already on screen starts hidden, so each rebuilt row is
    // shown here at once.
    for (QWidget *widget : std::initializer_list<QWidget *>{label, shown, copy})
        widget->show();
}

// Picks one of three faces: no answer yet shows the activate button, a managed connection shows
// only its text, and any other answer shows the lines and the IP row. It leaves the IP field's
// text alone, so a redraw in the middle of typing loses nothing.
void RelayCard::refresh()
{
    const bool answered = !m_reply.is_null();
    const bool byMaker = answered && managed(m_reply);
    const bool details = answered && !byMaker;
    m_title->setText(app::i18n::tr(QStringLiteral("Σύνδεση του Pylon σας")));
    if (!answered)
        m_text->setText(
            app::i18n::tr(QStringLiteral("Πατήστε για να ενεργοποιηθεί η βάση της εταιρείας σας και να πάρετε τα "
                                         "στοιχεία για το σενάριο συνδεσιμότητας του Pylon.")));
    else if (byMaker)
        m_text->setText(app::i18n::tr(
            QStringLiteral("Η σύνδεση έχει ρυθμιστεί από την Kolvex. Για αλλαγές επικοινωνήστε μαζί μας.")));
    else
        m_text->setText(
            app::i18n::tr(QStringLiteral("Στο Pylon: Συνδεσιμότητα → Βάση Δεδομένων → Σενάρια → «Σύνδεση» (MySql):")));
    relabel(m_activate);
    relabel(m_saveIp);
    relabel(m_newPassword);
    m_activate->setVisible(!answered);
    // Must come before showLines, which would otherwise lay new rows over the old ones. It also
    // runs when no details are due, so a connection that became managed keeps no old lines.
    clearLayout(m_linesLayout);
    if (details)
        showLines();
    m_lines->setVisible(details);
    m_ipRow->setVisible(details);
    m_ipLabel->setText(app::i18n::tr(QStringLiteral("Δημόσια IP του server του Pylon")));
    m_ipHelp->setText(app::i18n::tr(QStringLiteral("Η σύνδεση επιτρέπεται μόνο από αυτή την IP.")));
    // With all three disabled during a call, a second one cannot be started by a click.
    for (QPushButton *button : {m_activate, m_saveIp, m_newPassword})
        button->setEnabled(!m_operation.busy());
    m_progress->setVisible(m_operation.busy());
    m_statusLine->setText(m_status);
    m_statusLine->setVisible(!m_status.isEmpty());
}

// The error handler only writes m_status. m_reply keeps the last good answer, because setUp
// assigns it only after the call has returned.
QCoro::Task<> RelayCard::run(std::optional<QString> ip, bool reset)
{
    auto running = m_operation.run(
        [this, ip, reset] { return setUp(ip, reset); },
        [this](const base::UserError &error) { m_status = QStringLiteral("✖ ") + app::shownMessage(error); });
    co_await std::move(running);
}

QCoro::Task<> RelayCard::setUp(std::optional<QString> ip, bool reset)
{
    // Every wait below goes through this guard, tied to the card, because the code after each wait
    // touches the card's members.
    const platform::Guard guard(this);
    if (reset) {
        WindowDialog *confirm = questionDialog(
            this, QStringLiteral("relayResetConfirm"), app::i18n::tr(QStringLiteral("Νέος κωδικός")),
            app::i18n::tr(QStringLiteral("Ο παλιός κωδικός σταματά να δουλεύει. Θα χρειαστεί να βάλετε τον νέο στη "
                                         "«Σύνδεση» του σεναρίου στο Pylon.")),
            QStringLiteral("Άκυρο"), QStringLiteral("Νέος κωδικός"));
        const Reply<int> confirming = confirm->open();
        const std::optional<int> answer = co_await guard(confirming);
        // A refusal and a dialog closed without an answer both end here, before the call and
        // before the old status is cleared.
        if (answer != dialogYes)
            co_return;
    }
    // Only now is the call certain, so the message of the previous one is removed and the card
    // redrawn without it.
    m_status.clear();
    refresh();
    const bool savingIp = ip.has_value();
    auto calling = m_state.setupPylonBridge(ip, reset);
    const platform::Json reply = co_await guard(std::move(calling));
    m_reply = mergedRelayReply(m_reply, reply);
    // Reads the new reply and not the merged one: when the reply names no IP, an older one must
    // not overwrite what the user has typed.
    if (const QString shownIp = member(reply, "ip"); !shownIp.isEmpty())
        m_ip->setText(shownIp);
    if (savingIp)
        m_status = app::i18n::tr(QStringLiteral("✔ Η IP αποθηκεύτηκε: η σύνδεση επιτρέπεται μόνο από αυτήν."));
}

}  // namespace ui

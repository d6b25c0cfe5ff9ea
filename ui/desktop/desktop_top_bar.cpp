/*
 * Lays out the title, search field, days box, only-orders chip and refresh button in one row and
 * reports what the user does with them as signals. The constructor builds and connects the widgets
 * but gives them no wording; setLook supplies texts, tooltips and states, so it has to run before
 * the bar is of use. Data goes one way: a click or a chosen day is only announced, and the labels
 * follow when the owner calls setLook again. The last look's days are kept to tick the right entry
 * in the menu.
 */
#include "ui/desktop/desktop_top_bar.h"

#include "app/storage/translation.h"
#include "ui/common/elided_label.h"
#include "ui/common/plain_label.h"
#include "ui/common/tooltips.h"
#include "ui/desktop/desktop_shell_rules_p.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int titleWidth = 240;
constexpr int searchWidth = 280;

}  // namespace

DesktopTopBar::DesktopTopBar(QWidget *parent)
    : QWidget(parent)
    , m_title(plainLabel(this, QStringLiteral("topTitle")))
    , m_subtitle(new ElidedLabel(this))
    , m_search(new QLineEdit(this))
    , m_days(new QPushButton(this))
    , m_onlyOrders(new QPushButton(this))
    , m_refresh(new QPushButton(this))
{
    setObjectName(QStringLiteral("desktopTopBar"));
    QFont heading = m_title->font();
    heading.setPixelSize(20);
    heading.setWeight(QFont::Bold);
    m_title->setFont(heading);
    m_subtitle->setObjectName(QStringLiteral("topSubtitle"));
    auto *titleBlock = new QWidget(this);
    // The fixed width keeps the search field in place whatever the title and subtitle say. With
    // the spacing of 12 it starts at 240 + 12 = 252, and the days box at 252 + 280 + 12 = 544.
    titleBlock->setFixedWidth(titleWidth);
    auto *titles = new QVBoxLayout(titleBlock);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);

    m_search->setObjectName(QStringLiteral("topSearch"));
    m_search->setFixedWidth(searchWidth);
    m_search->setClearButtonEnabled(true);
    // Without an icon theme the empty slot would only narrow the hint.
    if (const QIcon find = QIcon::fromTheme(QStringLiteral("edit-find")); !find.isNull())
        m_search->addAction(find, QLineEdit::LeadingPosition);
    // This also fires when the text is changed from code or emptied by the clear button, so a
    // listener needs no separate signal for clearing.
    connect(m_search, &QLineEdit::textChanged, this, &DesktopTopBar::searchChanged);

    m_days->setObjectName(QStringLiteral("topDays"));
    connect(m_days, &QPushButton::clicked, this, &DesktopTopBar::openDaysMenu);
    m_onlyOrders->setObjectName(QStringLiteral("topOnlyOrders"));
    m_onlyOrders->setCheckable(true);
    // Connected to clicked and not toggled: setLook calls setChecked, which would emit toggled and
    // send the state back to the owner as if the user had changed it. The signal's argument is the
    // state after the click.
    connect(m_onlyOrders, &QPushButton::clicked, this, &DesktopTopBar::onlyOrdersToggled);
    m_refresh->setObjectName(QStringLiteral("topRefresh"));
    m_refresh->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    connect(m_refresh, &QPushButton::clicked, this, &DesktopTopBar::refreshClicked);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(titleBlock);
    layout->addWidget(m_search);
    layout->addWidget(m_days);
    layout->addWidget(m_onlyOrders);
    // The stretch takes up the spare width and so holds the refresh button at the right end.
    layout->addStretch(1);
    layout->addWidget(m_refresh);
    // A narrow window cuts the row at its right end rather than growing.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Its height follows the styled buttons, which are measured only once polished.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void DesktopTopBar::setLook(const Look &look)
{
    // Kept for openDaysMenu, which is built later and marks this choice as the current one.
    m_current = look.days;
    m_title->setText(app::i18n::tr(QStringLiteral("Παραγγελίες")));
    m_subtitle->setText(look.subtitle);
    m_search->setPlaceholderText(app::i18n::tr(QStringLiteral("Αναζήτηση πελάτη, email ή θέματος")));
    // Qt offers no accessor for the clear button's action, so it is found by the internal name Qt
    // gives it. Should that name change, the loop matches nothing and only the tooltip is lost.
    for (QAction *action : m_search->findChildren<QAction *>())
        if (action->objectName() == QStringLiteral("_q_qlineeditclearaction"))
            action->setToolTip(app::i18n::tr(QStringLiteral("Καθαρισμός αναζήτησης")));
    m_days->setText(daysLabel(look.days) + QStringLiteral("  ▾"));
    setPlainToolTip(m_days, app::i18n::tr(QStringLiteral("Από πόσες ημέρες πίσω διαβάζονται τα email.")));
    m_onlyOrders->setText((look.onlyOrders ? QStringLiteral("✓ ") : QString())
                          + app::i18n::tr(QStringLiteral("Μόνο παραγγελίες")));
    m_onlyOrders->setChecked(look.onlyOrders);
    setPlainToolTip(m_onlyOrders,
                    app::i18n::tr(QStringLiteral("Κρύβει τα email που δεν είναι παραγγελίες (π.χ. newsletter).")));
    m_refresh->setText(app::i18n::tr(QStringLiteral("Ανανέωση")));
    tipped(QStringLiteral("Ανανέωση"), m_refresh);
    // Disabled during loading, so no second refresh can be asked for by a click until a look with
    // loading off arrives.
    m_refresh->setEnabled(!look.loading);
}

void DesktopTopBar::openDaysMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("daysMenu"));
    // The menu is made anew for each opening, with the labels and tick of that moment. popup
    // returns at once, so the menu cannot be a local object and is deleted by its own closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DayChoice &choice : dayMenu(m_current)) {
        // The days are copied into the lambda, because the choice belongs to the loop and is gone
        // by the time an entry is picked.
        QAction *action = menu->addAction(choice.label, this, [this, days = choice.days] { emit daysChosen(days); });
        action->setCheckable(true);
        action->setChecked(choice.current);
    }
    // The point is the button's lower left corner in screen coordinates, so the menu opens right
    // below it.
    menu->popup(m_days->mapToGlobal(QPoint(0, m_days->height())));
}

}  // namespace ui

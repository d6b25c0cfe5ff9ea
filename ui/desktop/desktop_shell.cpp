// The desktop window's sidebar, top bar and their menus.
#include "ui/desktop/desktop_home.h"

#include "app/app_state.h"
#include "app/orders/images.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/background.h"
#include "ui/assist/ai_log_page.h"
#include "ui/common/file_choice.h"
#include "ui/common/logo_image_p.h"
#include "ui/common/screen_operation.h"
#include "ui/common/screen_slots.h"
#include "ui/common/theme.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/desktop/desktop_sidebar.h"
#include "ui/desktop/desktop_support.h"
#include "ui/desktop/desktop_top_bar.h"
#include "ui/desktop/new_order_commands.h"
#include "ui/order/customer_picker.h"
#include "ui/order/order_dialogs.h"
#include "ui/settings/update_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>

namespace ui {

namespace {

constexpr int sideMenuGap = 6;
constexpr int sideMenuMinWidth = 260;
constexpr int sideMenuMaxWidth = 480;

// Resolves the stored theme together with the platform kind and the system's brightness into what
// is actually shown. The theme row uses it twice, for its sign and label in updateShell() and for
// the theme a click saves, so the label and the effect of the click agree.
bool darkTheme(const app::AppState &state)
{
    return themeBrightness(state.settings().theme, state.isDesktop(), systemBrightness()) == Brightness::dark;
}

// A coroutine, so its arguments are taken by value: they must outlive the caller's expressions
// while the dialog is open. The title is a Greek source text translated here, whereas the text is
// shown as passed and must arrive ready for display.
QCoro::Task<bool> confirmDeletion(QPointer<QWidget> context, QString title, QString text)
{
    // Without a window there is nothing to ask on, and the answer counts as no, so nothing is
    // deleted.
    if (!context)
        co_return false;
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("deleteScanDialog"));
    dialog->setTitle(app::i18n::tr(title));
    dialog->setText(text);
    dialog->addButton(QStringLiteral("Άκυρο"), dialogNo);
    dialog->addButton(QStringLiteral("Διαγραφή"), dialogYes, true);
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await reply;
    // The answer is optional: a dialog that goes away without one leaves it empty, and an empty
    // optional never equals dialogYes. Deletion therefore needs the explicit button.
    co_return answer == dialogYes;
}

}  // namespace

// Builds the commands, the support object and the days debouncer before the top bar and the
// sidebar, because the connections and row actions below refer to them. The texts, badges and
// visibility of the rows are left to updateShell(). A null daysTimer means the Qt timer; passing
// another one lets the caller control the debounce.
void DesktopHome::buildShell(std::unique_ptr<OneShot> daysTimer)
{
    // Hooks that use the window inside a coroutine take this QPointer instead of this, since the
    // window may close while a command is suspended.
    const QPointer<DesktopHome> self(this);
    // The first group of hooks works on the application state, the second on the window: dialogs,
    // clipboard, selection and status line. The commands reach both through these functions and
    // need no reference to DesktopHome.
    m_commands = new NewOrderCommands(
        {
            .aiReading = [this] { return m_state.settings().aiOcr; },
            .scanFromScanner = [this] { return m_state.scanFromScanner(); },
            .shrink = [](QByteArray photo) { return app::shrinkToJpeg(std::move(photo)); },
            .addScan = [this](QByteArray bytes, bool pdf) { return m_state.addScan(std::move(bytes), pdf); },
            .addText = [this](QString text) { return m_state.addText(std::move(text)); },
            .deleteScan = [this](QString id) { return m_state.deleteScan(std::move(id)); },
        },
        {
            .pickFile =
                [self] {
                    return chooseOneFile(self.data(), app::i18n::tr(QStringLiteral("Από αρχείο (φωτογραφία ή PDF)…")),
                                         NewOrderCommands::fileFilter());
                },
            .clipboardText = [] { return QApplication::clipboard()->text(); },
            .info = [self](QString title, QString text) -> QCoro::Task<> {
                // self is read before the first suspension and not after it. Captures of a lambda
                // coroutine live in the closure, not in the coroutine's frame, so a use after
                // co_await would depend on the closure still existing.
                if (!self)
                    co_return;
                QCoro::Task<> showing = self->info(app::i18n::tr(title), text);
                co_await std::move(showing);
            },
            .confirmDelete =
                [self](QString title, QString text) {
                    return confirmDeletion(QPointer<QWidget>(self.data()), title, text);
                },
            .pickRepeat = [this] { return pickRepeat(this, m_state); },
            .handOff = [this] { return screenSlots().importHandOff(this, m_state); },
            .selected = [this] { return m_selected; },
            .selectId = [this](std::optional<QString> id) { selectId(id); },
            .clearSelection = [this] { select(std::nullopt); },
            .setStatus = [this](QString text) { setStatus(std::move(text)); },
        },
        this);
    m_support = new DesktopSupport(
        *this, m_state, [this](mail::MailHeader entry) { select(std::move(entry)); },
        [this](QString title, QString text) { return info(std::move(title), std::move(text)); });
    // Its save hook copies the current settings when the debounce has run out, not when the clerk
    // chose, so other settings changed in between are kept and only the days differ.
    m_days = new DaysDebouncer(daysTimer ? std::move(daysTimer) : qtOneShot(),
                               {.save =
                                    [this](int days) {
                                        app::Settings settings = m_state.settings();
                                        settings.days = days;
                                        return m_state.saveSettings(std::move(settings));
                                    },
                                .refreshRunning = [this] { return m_state.loading(); },
                                .refresh = [this] { return m_state.refresh(); },
                                .failed = [this](QString message) { setStatus(QStringLiteral("✖ ") + message); }},
                               this);
    // The signal comes before anything is saved. The rebuild shows the new number at once because
    // shownDays() prefers the pending choice over the stored one.
    connect(m_days, &DaysDebouncer::chosen, this, &DesktopHome::rebuild);

    m_topBar = new DesktopTopBar(this);
    connect(m_topBar, &DesktopTopBar::searchChanged, this, &DesktopHome::setSearch);
    // Goes straight to the debouncer rather than through saveSetting(), so that stepping through
    // several choices ends in one save and one refresh.
    connect(m_topBar, &DesktopTopBar::daysChosen, m_days, &DaysDebouncer::choose);
    connect(m_topBar, &DesktopTopBar::onlyOrdersToggled, this,
            [this](bool on) { saveSetting([on](app::Settings &settings) { settings.onlyOrders = on; }); });
    // The button takes the path with the alert sound, unlike the refresh that follows a change of
    // days, which calls the state directly.
    connect(m_topBar, &DesktopTopBar::refreshClicked, this, [this] { platform::runInBackground(refreshWithAlert()); });

    m_sidebar = new DesktopSidebar(this);
    // Creates a row in the upper or lower group and connects its click. NavRow passes itself as
    // the argument, which the two menu rows need to place their menu beside it; the other actions
    // ignore it.
    const auto row = [this](const QString &name, bool lower, std::function<void(QWidget *)> action) {
        NavRow *made = m_sidebar->addRow(name, lower);
        connect(made, &NavRow::clicked, this, std::move(action));
        return made;
    };
    // Slots are read when clicked: the lead fills them at start.
    const auto pushed = [this](std::function<void(QWidget *, app::AppState &)> ScreenSlots::*slot) {
        // Captures which slot to read, not its present content. An empty slot makes the click do
        // nothing, and updateShell() hides such a row anyway.
        return [this, slot](QWidget *) {
            if (const auto &open = screenSlots().*slot)
                open(this, m_state);
        };
    };
    // This row stands for the page the window itself shows, so a click has nothing to open, and
    // updateShell() passes it as selected every time.
    m_rows.orders = row(QStringLiteral("navOrders"), false, [](QWidget *) {});
    m_rows.newOrder = row(QStringLiteral("navNewOrder"), false, [this](QWidget *item) { newOrderMenu(item); });
    m_rows.statistics = row(QStringLiteral("navStatistics"), false, pushed(&ScreenSlots::statistics));
    m_rows.picking = row(QStringLiteral("navPicking"), false, pushed(&ScreenSlots::pickingList));
    m_rows.assistant = row(QStringLiteral("navAssistant"), false, [this](QWidget *) { m_support->assistant(); });
    m_rows.settings = row(QStringLiteral("navSettings"), false, [this](QWidget *) {
        if (screenSlots().desktopSettings)
            screenSlots().desktopSettings(this, m_state, QString());
    });
    m_rows.help = row(QStringLiteral("navHelp"), false, [this](QWidget *item) { helpMenu(item); });
    m_rows.update = row(QStringLiteral("navUpdate"), true, pushed(&ScreenSlots::updateDialog));
    m_rows.theme = row(QStringLiteral("navTheme"), true, [this](QWidget *) {
        // Takes the opposite of the brightness now shown, not of the stored value. If the window
        // is dark because of the system, the click stores "light", and from then on the setting
        // names a theme explicitly.
        const QString next = darkTheme(m_state) ? QStringLiteral("light") : QStringLiteral("dark");
        saveSetting([next](app::Settings &settings) { settings.theme = next; });
    });
    // The sidebar only reports the pointer. The window keeps the flag and hands it back in a
    // SidebarModel, so pinning and hovering are combined in one place.
    connect(m_sidebar, &DesktopSidebar::hoverChanged, this, [this](bool hovered) {
        m_hover = hovered;
        rebuild();
    });
    connect(m_sidebar, &DesktopSidebar::pinClicked, this,
            [this] { saveSetting([](app::Settings &settings) { settings.sidePinned = !settings.sidePinned; }); });
    m_sidebar->raise();
}

// Brings the whole shell in line with the settings, the state and the filled slots. It can run as
// often as needed: it sets values on widgets that buildShell() made and creates none. toSend
// becomes the badge of the orders row.
void DesktopHome::updateShell(int toSend)
{
    const app::Settings &settings = m_state.settings();
    const SidebarModel model{settings.sidePinned, m_hover};
    if (auto *margins = layout()) {
        QMargins now = margins->contentsMargins();
        // The inset follows the pin alone: pinned gives 248 + 16 = 264, otherwise 76 + 16 = 92.
        // Hovering leaves it at 92, so the content does not jump while the sidebar opens over it.
        now.setLeft(model.contentInset() + 16);
        margins->setContentsMargins(now);
    }
    m_sidebar->setHeader(logoOrProduct(m_state.logo()), settings.companyName);
    m_sidebar->setModel(model);
    m_sidebar->setVersion(versionLine(model.open()));
    const bool open = model.open();
    // Fills in the open flag for each row, so that all rows agree with the model given to the
    // sidebar. A nullopt tip makes navTooltip() look up the sentence by the row's label.
    const auto look = [open](QString sign, QString label, std::optional<QString> tip, int badge = 0,
                             bool selected = false) {
        return NavRow::Look{.sign = std::move(sign),
                            .greekLabel = std::move(label),
                            .tip = std::move(tip),
                            .badge = badge,
                            .selected = selected,
                            .open = open};
    };
    m_rows.orders->setLook(look(QStringLiteral("📥"), QStringLiteral("Παραγγελίες"),
                                QStringLiteral("Τα email και οι σαρώσεις με παραγγελίες."), toSend, true));
    m_rows.newOrder->setLook(
        look(QStringLiteral("➕"), QStringLiteral("Νέα παραγγελία"),
             QStringLiteral("Παραγγελία χωρίς email: σαρωτής, φωτογραφία, PDF ή κείμενο από Viber.")));
    m_rows.statistics->setLook(look(QStringLiteral("📊"), QStringLiteral("Στατιστικά"), std::nullopt));
    m_rows.statistics->setVisible(bool(screenSlots().statistics));
    m_rows.picking->setLook(look(QStringLiteral("📋"), QStringLiteral("Λίστα συλλογής"), std::nullopt));
    m_rows.picking->setVisible(bool(screenSlots().pickingList));
    // The tip is looked up here under a shorter key, because the row's own label is not the key
    // used for its sentence.
    NavRow::Look assistant =
        look(QStringLiteral("✨"), QStringLiteral("Βοηθός AI"), helpSentence(QStringLiteral("Βοηθός")));
    m_rows.assistant->setLook(assistant);
    m_rows.assistant->setVisible(settings.aiAssistant || bool(screenSlots().orderHelp));
    m_rows.settings->setLook(look(QStringLiteral("⚙"), QStringLiteral("Ρυθμίσεις"), std::nullopt));
    m_rows.settings->setVisible(bool(screenSlots().desktopSettings));
    m_rows.help->setLook(
        look(QStringLiteral("❓"), QStringLiteral("Βοήθεια"),
             QStringLiteral("Βοηθός εφαρμογής, απομακρυσμένη βοήθεια, αναφορά προβλήματος, ενημερώσεις.")));
    const std::optional<app::AppUpdate> &update = m_state.update();
    // The label with its {0} stays as the source text, while the text with the version filled in
    // goes into label, which NavRow prefers. Without an update the placeholder is never seen, as
    // the row is then hidden.
    NavRow::Look updateLook =
        look(QStringLiteral("⬆"), QStringLiteral("Νέα έκδοση {0}"), helpSentence(QStringLiteral("Ενημέρωση")));
    if (update)
        updateLook.label = app::i18n::trf(QStringLiteral("Νέα έκδοση {0}"), update->version);
    m_rows.update->setLook(updateLook);
    m_rows.update->setVisible(update.has_value() && bool(screenSlots().updateDialog));
    const bool dark = darkTheme(m_state);
    m_rows.theme->setLook(look(dark ? QStringLiteral("☀") : QStringLiteral("🌙"),
                               dark ? QStringLiteral("Ανοιχτό θέμα") : QStringLiteral("Σκούρο θέμα"),
                               QStringLiteral("Αλλάζει ανάμεσα σε ανοιχτό και σκούρο θέμα.")));

    // The days come from shownDays(), not from the settings; otherwise a rebuild during the
    // debounce would put the old number back under the clerk's hand.
    m_topBar->setLook({.subtitle = topSubtitle(m_state.demoMode(), m_state.source().label(), m_state.lastRefresh(),
                                               m_state.newCount()),
                       .days = shownDays(),
                       .onlyOrders = settings.onlyOrders,
                       .loading = m_state.loading()});
    // Only the height is taken from the window. The width belongs to the running slide and is
    // passed back unchanged. Raising keeps the hovered sidebar above its sibling widgets.
    m_sidebar->setGeometry(0, 0, m_sidebar->width(), height());
    m_sidebar->raise();
}

int DesktopHome::shownDays() const
{
    // Tests m_days first, so it also answers before buildShell() has made the debouncer. Example:
    // 30 stored and 7 chosen gives 7 until the choice is saved, and the stored value after that.
    return m_days && m_days->pending() ? *m_days->pending() : m_state.settings().days;
}

// Changes a copy and hands it to the state to save; the live settings are not touched here. The
// change function runs before this method returns, so it may refer to the caller's locals. A
// failed save ends as a message in the status line.
void DesktopHome::saveSetting(const std::function<void(app::Settings &)> &change)
{
    app::Settings settings = m_state.settings();
    change(settings);
    app::AppState *state = &m_state;
    platform::runInBackground(runOnScreen(
        this, [state, settings] { return state->saveSettings(settings); },
        [this](const base::UserError &error) { setStatus(QStringLiteral("✖ ") + app::shownMessage(error)); }));
}

void DesktopHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sidebar is not in the window's layout, so its height has to follow by hand. While there
    // is no sidebar yet, only the base class handles the resize.
    if (m_sidebar)
        m_sidebar->setGeometry(0, 0, m_sidebar->width(), height());
}

// Opens the menu without blocking and returns it. The menu deletes itself on closing, so the
// returned pointer must not be kept beyond that.
QMenu *DesktopHome::sideMenu(QWidget *item, const QList<SideEntry> &entries)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sideMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(sideMenuMinWidth);
    menu->setMaximumWidth(sideMenuMaxWidth);
    menu->setStyleSheet(QStringLiteral("QMenu::item{padding:14px 18px;}"));
    // QMenu does not show the tooltips of its actions unless told to. The sentence is looked up by
    // the Greek source label, so it is found in whatever language the entry is shown.
    menu->setToolTipsVisible(true);
    for (const SideEntry &entry : entries) {
        QAction *action = menu->addAction(entry.sign + QStringLiteral("   ") + app::i18n::tr(entry.greekLabel));
        action->setToolTip(helpSentence(entry.greekLabel).value_or(QString()));
        action->setEnabled(entry.enabled);
        // The entry runs once the menu has gone.
        connect(action, &QAction::triggered, this, entry.action, Qt::QueuedConnection);
    }
    // The top left corner goes 6 pixels to the right of the row, level with its top edge, for the
    // narrow and the wide sidebar alike.
    menu->popup(item->mapToGlobal(QPoint(item->width() + sideMenuGap, 0)));
    return menu;
}

void DesktopHome::newOrderMenu(QWidget *item)
{
    // Read once, when the menu opens: while a command runs, every entry is disabled, so a second
    // one cannot be started from here.
    const bool idle = !m_commands->busy();
    // Takes a plain function pointer, which the captureless lambdas below convert to. The command
    // is called when the entry is chosen, not while the menu is being built.
    const auto run = [this](QCoro::Task<> (*command)(NewOrderCommands &)) {
        return [this, command] { platform::runInBackground(command(*m_commands)); };
    };
    QList<SideEntry> entries;
    // The entries for hand-off and for files appear only where the slot they depend on is filled;
    // the others do not depend on a slot.
    if (screenSlots().importHandOff)
        entries.append({QStringLiteral("🔗"), QStringLiteral("Από Vistrel…"),
                        run([](NewOrderCommands &commands) { return commands.handOff(); }), idle});
    entries.append({QStringLiteral("↻"), QStringLiteral("Ξανά την προηγούμενη…"),
                    run([](NewOrderCommands &commands) { return commands.repeat(); }), idle});
    entries.append({QStringLiteral("🖨"), QStringLiteral("Από σαρωτή…"),
                    run([](NewOrderCommands &commands) { return commands.scanner(); }), idle});
    if (screenSlots().fileDialogs)
        entries.append({QStringLiteral("🖼"), QStringLiteral("Από αρχείο (φωτογραφία ή PDF)…"),
                        run([](NewOrderCommands &commands) { return commands.scanFile(); }), idle});
    entries.append({QStringLiteral("📋"), QStringLiteral("Επικόλληση παραγγελίας (Viber, WhatsApp…)"),
                    run([](NewOrderCommands &commands) { return commands.paste(); }), idle});
    entries.append({QStringLiteral("🗑"), QStringLiteral("Διαγραφή επιλεγμένης σάρωσης"),
                    [this] { platform::runInBackground(m_commands->deleteScan()); }, idle});
    sideMenu(item, entries);
}

void DesktopHome::helpMenu(QWidget *item)
{
    QList<SideEntry> entries;
    if (screenSlots().orderHelp)
        entries.append({QStringLiteral("💬"), QStringLiteral("Βοηθός εφαρμογής (ερωτήσεις)…"),
                        [this] { screenSlots().orderHelp(this, m_state, QString()); }});
    entries.append({QStringLiteral("🖥"), QStringLiteral("Ζητήστε βοήθεια (απομακρυσμένα)…"),
                    [this] { m_support->remoteHelp(); }});
    // Disabled while a report is already being made, so that two do not run at once.
    entries.append({QStringLiteral("🐞"), QStringLiteral("Αναφορά προβλήματος…"),
                    [this] { platform::runInBackground(m_support->report()); }, !m_support->reporting()});
    entries.append(
        {QStringLiteral("🛡"), QStringLiteral("Τι στάλθηκε στο AI"), [this] { AiLogPage::open(this, m_state); }});
    entries.append({QStringLiteral("⬇"), QStringLiteral("Έλεγχος για ενημερώσεις…"),
                    [this] { platform::runInBackground(checkAndShowUpdate(this, m_state)); }});
    entries.append({QStringLiteral("ℹ"), QStringLiteral("Σχετικά με το Brevanto"),
                    [this] { platform::runInBackground(m_support->about()); }});
    sideMenu(item, entries);
}

}  // namespace ui

/*
 * Shows the settings as one scrolling page of grouped tiles. build() creates the widgets once and
 * collects callbacks in m_refreshers; refresh() then runs them and fills the remaining widgets
 * from the app state, after each change of state, language or palette. Switches, the day choice
 * and the Excel format save as soon as they are used, while typed text waits in m_basics until
 * Enter is pressed or the page is destroyed. File and logo actions share m_fileAction, which also
 * decides whether their buttons are enabled. refresh() uses the widgets without checking them, so
 * build() has to run first.
 */
#include "ui/settings/settings_page.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "app/system/program_info.h"
#include "host_api/services/file_dialogs.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "ui/assist/ai_log_page.h"
#include "ui/assist/help_launcher.h"
#include "ui/common/day_choices.h"
#include "ui/common/file_choice.h"
#include "ui/common/form_field.h"
#include "ui/common/host_services.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/common/theme.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/order/not_items_dialog.h"
#include "ui/settings/account_page.h"
#include "ui/settings/backup_buttons.h"
#include "ui/settings/excel_format_picker.h"
#include "ui/settings/language_picker.h"
#include "ui/settings/mail_account_page.h"
#include "ui/settings/on_off_settings_p.h"
#include "ui/settings/relay_page.h"
#include "ui/settings/update_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr QSize logoSize{56, 40};

// Reads the whole file into memory. A file that cannot be opened throws an error with a translated
// text, which the callers leave to the failure handler of their running action.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::AppError(app::i18n::tr(QStringLiteral("Το αρχείο δεν ανοίγει.")));
    return file.readAll();
}

// The two properties are there for the style alone. The button is made uncheckable so that a click
// triggers its action without leaving it in a pressed state.
QPushButton *tonalButton(QWidget *parent, const QString &objectName, const QString &greekLabel)
{
    QPushButton *button = labelledButton(parent, objectName, greekLabel);
    button->setProperty("chip", true);
    button->setProperty("choice", true);
    button->setCheckable(false);
    return button;
}

}  // namespace

// One row of the list: an optional picture, the title over a muted subtitle,
// controls at the right and, when it opens something, a chevron.
class SettingsTile final : public QFrame {
public:
    // The names of the title, subtitle and chevron are built from the tile's own: "mailTile" gives
    // "mailTileTitle". Tiles therefore need distinct names.
    SettingsTile(QWidget *parent, const QString &objectName) : QFrame(parent)
    {
        setObjectName(objectName);
        m_title = plainLabel(this, objectName + QStringLiteral("Title"));
        m_title->setWordWrap(true);
        m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        m_subtitle = mutedLabel(this, objectName + QStringLiteral("Subtitle"), true);
        m_subtitle->setWordWrap(true);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(m_title);
        texts->addWidget(m_subtitle);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(4, 8, 4, 8);
        m_layout->setSpacing(12);
        // The stretch of 1 gives the texts the spare width, which pushes controls added later to
        // the right edge.
        m_layout->addLayout(texts, 1);
    }

    void setTexts(const QString &title, const QString &subtitle)
    {
        m_title->setText(title);
        m_subtitle->setText(subtitle);
        // An empty subtitle is hidden, so it takes no height and the title is centred beside the
        // controls.
        m_subtitle->setVisible(!subtitle.isEmpty());
    }
    // Goes in at index 0, ahead of the texts, whenever it is called. Trailing widgets are
    // appended, so they appear from left to right in the order of the calls.
    void addLeading(QWidget *widget) { m_layout->insertWidget(0, widget, 0, Qt::AlignVCenter); }
    void addTrailing(QWidget *widget) { m_layout->addWidget(widget, 0, Qt::AlignVCenter); }
    // Makes the tile clickable. The chevron is appended at once, so other trailing controls must
    // be added before this call if the chevron is to stay at the far right. A second call replaces
    // the action but would add another chevron.
    void opens(std::function<void()> open, bool withChevron = true)
    {
        m_open = std::move(open);
        setCursor(Qt::PointingHandCursor);
        if (!withChevron)
            return;
        auto *chevron = mutedLabel(this, objectName() + QStringLiteral("Chevron"));
        chevron->setText(QStringLiteral("›"));
        chevron->setStyleSheet(QStringLiteral("font-size: 22px;"));
        addTrailing(chevron);
    }
    // Does nothing on a tile without an action, so the mouse handler can call it for tiles that
    // only carry a switch or buttons.
    void open() const
    {
        if (m_open)
            m_open();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release inside the tile, so a press can be called off by dragging the pointer
        // away first. Clicks on the buttons and switches in the tile are taken by those controls
        // and do not arrive here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            open();
        QFrame::mouseReleaseEvent(event);
    }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_layout;
    // Empty until opens() is called.
    std::function<void()> m_open;
};

SettingsPage::SettingsPage(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_basics(state.settings())
{
    setObjectName(QStringLiteral("settingsPage"));
    setProperty("background", QStringLiteral("surface"));
    setAttribute(Qt::WA_StyledBackground);
    // The widgets must exist before the signals are connected and before the first refresh, which
    // fills them in.
    build();
    connect(&m_state, &app::AppState::changed, this, &SettingsPage::refresh);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &SettingsPage::refresh);
    refresh();
}

// Saves text that was typed but never confirmed with Enter. The save belongs to the app state, not
// to this page, so it can go on after the page is gone. The state must therefore outlive the page.
// No failure handler is attached here, as there is no page left to show a message on.
SettingsPage::~SettingsPage()
{
    if (const std::optional<app::Settings> settings = m_basics.applied(m_state.settings()))
        platform::runInBackground(m_state.saveSettings(*settings));
}

// Creates the page only when a stack is found to take it. Without one the call does nothing.
void SettingsPage::open(QWidget *context, app::AppState &state)
{
    if (PageStack *stack = PageStack::of(context))
        stack->push(new SettingsPage(state));
}

// Takes over the page it is given, so callers can pass a new one directly. When no stack is found
// the page is deleted here, otherwise it would leak.
void SettingsPage::pushPage(QWidget *page)
{
    if (PageStack *stack = PageStack::of(this))
        stack->push(page);
    else
        delete page;
}

QLabel *SettingsPage::heading(const QString &objectName, const QString &greekText)
{
    QLabel *label = plainLabel(this, objectName);
    // The label stays empty for now. The Greek text is kept beside it because it is the key for
    // translation, and refresh() sets the text again in the current language.
    m_headings.append({label, greekText});
    return label;
}

// Creates a text field tied to one entry of the form and records it in m_fields, through which
// refresh() writes the text back.
QLineEdit *SettingsPage::basicsField(BasicsForm::Field field, const QString &objectName)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    m_fields[field] = edit;
    // textEdited fires for typing only, not for setText(). With textChanged, the texts written by
    // refresh() would come back as edits by the user.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { m_basics.edit(field, text); });
    connect(edit, &QLineEdit::returnPressed, this, [this] { platform::runInBackground(saveBasics()); });
    return edit;
}

// Adds a switch that saves its setting on each click. The member pointer names the setting, so one
// function serves both the saving and the showing.
void SettingsPage::settingSwitch(SettingsTile *tile, bool app::Settings::*member)
{
    auto *box = new QCheckBox(tile);
    box->setObjectName(tile->objectName() + QStringLiteral("Switch"));
    tile->addTrailing(box);
    // clicked is not emitted by setChecked(), so a refresh can set the box without starting
    // another save.
    connect(box, &QCheckBox::clicked, this, [this, member](bool on) {
        platform::runInBackground(saveChange([member, on](app::Settings &settings) { settings.*member = on; }));
    });
    // Shows the stored value, not the last click. After a failed save, the refresh moves the
    // switch back.
    m_refreshers.append([this, box, member] { box->setChecked(m_state.settings().*member); });
}

void SettingsPage::build()
{
    const ReportBar bar = reportBar(this, QStringLiteral("settings"));
    m_title = bar.title;
    m_back = bar.back;
    m_back->setText(QStringLiteral("←"));
    m_help = new QPushButton(QStringLiteral("?"), bar.bar);
    m_help->setObjectName(QStringLiteral("settingsHelp"));
    m_help->setProperty("flat", true);
    m_help->setStyleSheet(QStringLiteral("font-size: 18px;"));
    bar.actions->addWidget(m_help);
    connect(m_help, &QPushButton::clicked, this, [this] { showOrderHelp(this, m_state); });

    QVBoxLayout *column = nullptr;
    QWidget *scroll = settingsColumn(this, QStringLiteral("settingsScroll"), &column);
    QWidget *content = column->parentWidget();

    // The layout of the card being filled. section() points it at a new card, and tile() and the
    // direct addWidget calls below append to it, so the order of the calls is the order on screen.
    // A section has to be opened before the first tile.
    QVBoxLayout *group = nullptr;
    const auto section = [&](const QString &objectName, const QString &greekHeading) {
        if (!greekHeading.isEmpty())
            column->addWidget(heading(objectName + QStringLiteral("Heading"), greekHeading));
        // titledCard writes the layout of the new card into group, which moves everything added
        // from here on into this card.
        QFrame *card = titledCard(content, objectName, nullptr, &group);
        group->setSpacing(2);
        column->addWidget(card);
        column->addSpacing(8);
    };
    const auto tile = [&](const QString &objectName) {
        auto *added = new SettingsTile(content, objectName);
        group->addWidget(added);
        return added;
    };
    // The texts are passed as functions and run again on each refresh, which is how a new language
    // or a changed setting reaches the tile. They run long after build() has returned, so they
    // must capture by value. References to its locals would be dangling by then.
    const auto described = [&](SettingsTile *added, std::function<QString()> title, std::function<QString()> subtitle) {
        m_refreshers.append([added, title, subtitle] { added->setTexts(title(), subtitle()); });
    };
    // The tile of a plain on/off setting, with its switch.
    const auto switchTile = [&](bool app::Settings::*member) {
        const OnOffSetting &setting = onOffSetting(member);
        // The setting must come with touch texts, because they are dereferenced just below. The
        // assertion checks this in debug builds only.
        Q_ASSERT(setting.touch);
        SettingsTile *added = tile(setting.name() + QStringLiteral("Tile"));
        // Copied here so that the two callbacks hold their own texts.
        const SwitchTexts texts = *setting.touch;
        described(
            added, [texts] { return app::i18n::tr(texts.label); },
            [texts] { return texts.explanation.isEmpty() ? QString() : app::i18n::tr(texts.explanation); });
        settingSwitch(added, member);
    };

    section(QStringLiteral("languageGroup"), {});
    group->addWidget(new LanguagePicker(m_state, content));

    section(QStringLiteral("erpGroup"), QStringLiteral("Κατάλογος από το ERP"));
    for (const app::ErpFile file : {app::ErpFile::items, app::ErpFile::customers}) {
        const QString name = app::erpName(file);
        SettingsTile *fileTile = tile(QStringLiteral("erpTile_") + name);
        described(
            fileTile, [file] { return erpTileTitle(file); },
            [this, file] { return erpTileSubtitle(m_state.settings(), file); });
        // Only customers can be removed. The remove button is added before the choose button and
        // so stands to its left.
        if (file == app::ErpFile::customers) {
            m_removeCustomers = new QPushButton(QStringLiteral("✕"), fileTile);
            m_removeCustomers->setObjectName(QStringLiteral("removeCustomers"));
            m_removeCustomers->setProperty("flat", true);
            fileTile->addTrailing(m_removeCustomers);
            connect(m_removeCustomers, &QPushButton::clicked, this,
                    [this] { platform::runInBackground(removeCustomers()); });
        }
        QPushButton *choose = tonalButton(fileTile, QStringLiteral("choose_") + name, QStringLiteral("Επιλογή"));
        fileTile->addTrailing(choose);
        // Both files must get an entry. refresh() looks them up with [], which gives a null
        // pointer for a missing one, and then uses the button.
        m_chooseButtons[file] = choose;
        connect(choose, &QPushButton::clicked, this, [this, file] { platform::runInBackground(pick(file)); });
    }
    QLabel *erpNote = mutedLabel(content, QStringLiteral("erpNote"), true);
    erpNote->setWordWrap(true);
    erpNote->setContentsMargins(4, 4, 4, 8);
    group->addWidget(erpNote);
    m_refreshers.append([erpNote] {
        erpNote->setText(
            app::i18n::tr(QStringLiteral("Όταν μπαίνουν νέα είδη στο ERP, ξαναβγάλτε το Excel και διαλέξτε το ξανά "
                                         "εδώ. Οι διορθώσεις που έχει μάθει η εφαρμογή δεν χάνονται.")));
    });
    SettingsTile *notItems = tile(QStringLiteral("notItemsTile"));
    described(
        notItems, [] { return app::i18n::tr(QStringLiteral("Γραμμές που δεν είναι είδη")); },
        [this] { return notItemsSubtitle(m_state.notItems().size()); });
    notItems->opens([this] {
        // This lambda captures nothing and takes the page and state as parameters. Parameters are
        // copied into the coroutine and last as long as it does, but captures live in the lambda
        // object, which is a temporary here and would be gone after the first suspension.
        platform::runInBackground([](SettingsPage *page, app::AppState *state) -> QCoro::Task<> {
            const platform::Guard guard(page);
            auto showing = showNotItems(page, *state);
            co_await guard(std::move(showing));
            // Reads the number of lines again, since the dialog may have changed it. The guarded
            // wait above covers the page being closed meanwhile.
            page->refresh();
        }(this, &m_state));
    });

    section(QStringLiteral("mailGroup"), QStringLiteral("Λογαριασμός email"));
    SettingsTile *mail = tile(QStringLiteral("mailTile"));
    described(
        mail, [this] { return mailTileTitle(m_state.settings(), m_state.source().label()); },
        [] { return mailTileSubtitle(); });
    // The flag tells the two account tiles apart: false opens the page for the main account, true
    // the one for the second.
    mail->opens([this] { pushPage(new MailAccountPage(m_state, false)); });
    SettingsTile *mail2 = tile(QStringLiteral("mail2Tile"));
    described(
        mail2, [] { return app::i18n::tr(QStringLiteral("Δεύτερο email ταυτόχρονα")); },
        [this] { return secondMailSubtitle(m_state.settings()); });
    mail2->opens([this] { pushPage(new MailAccountPage(m_state, true)); });
    switchTile(&app::Settings::markRead);
    SettingsTile *days = tile(QStringLiteral("daysTile"));
    described(
        days, [] { return app::i18n::tr(QStringLiteral("Email των τελευταίων ημερών")); }, [] { return QString(); });
    m_days = new QComboBox(days);
    m_days->setObjectName(QStringLiteral("daysChoice"));
    // The number is stored as item data as well as text, so the choice can be saved and found
    // again as a number.
    for (const int count : dayChoices)
        m_days->addItem(QString::number(count), count);
    days->addTrailing(m_days);
    // activated is emitted only when the user picks an entry. The setCurrentIndex() in refresh()
    // does not trigger it, so showing a value never saves it.
    connect(m_days, &QComboBox::activated, this, [this](int index) {
        const int count = m_days->itemData(index).toInt();
        // The true asks for an inbox refresh after the save, so that the new number of days takes
        // effect at once.
        platform::runInBackground(saveChange([count](app::Settings &settings) { settings.days = count; }, true));
    });

    section(QStringLiteral("relayGroup"), QStringLiteral("Viber / WhatsApp"));
    SettingsTile *relay = tile(QStringLiteral("relayTile"));
    described(
        relay, [] { return app::i18n::tr(QStringLiteral("Παραγγελίες από Viber / WhatsApp")); },
        [this] { return relayTileSubtitle(m_state.settings()); });
    relay->opens([this] { pushPage(new RelayPage(m_state)); });

    // The group exists only if a page was registered for it. This is checked once, while building,
    // so a slot filled later does not show on a page already open.
    if (screenSlots().pylonPage) {
        section(QStringLiteral("pylonGroup"), QStringLiteral("Pylon"));
        SettingsTile *pylon = tile(QStringLiteral("pylonTile"));
        described(
            pylon, [] { return app::i18n::tr(QStringLiteral("Σύνδεση με Pylon (προαιρετικό)")); },
            [this] { return pylonTileSubtitle(m_state.settings(), m_state.pylonReady(), m_state.pylonBridge()); });
        pylon->opens([this] { screenSlots().pylonPage(this, m_state); });
    }

    section(QStringLiteral("officeGroup"), QStringLiteral("Αποστολή στο γραφείο"));
    // Puts a caption above a text field and a helper line below it, and moves the field from the
    // page into this box. An empty helper text hides its line.
    const auto captioned = [&](QLineEdit *edit, const QString &greekCaption, const QString &greekHelper) {
        auto *box = new QWidget(content);
        QLabel *caption = plainLabel(box, edit->objectName() + QStringLiteral("Caption"));
        caption->setStyleSheet(QStringLiteral("font-weight: 600;"));
        QLabel *helper = mutedLabel(box, edit->objectName() + QStringLiteral("Helper"), true);
        helper->setWordWrap(true);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(4, 8, 4, 8);
        layout->setSpacing(4);
        layout->addWidget(caption);
        layout->addWidget(edit);
        layout->addWidget(helper);
        edit->setParent(box);
        group->addWidget(box);
        m_refreshers.append([caption, helper, greekCaption, greekHelper] {
            caption->setText(app::i18n::tr(greekCaption));
            helper->setText(greekHelper.isEmpty() ? QString() : app::i18n::tr(greekHelper));
            helper->setVisible(!greekHelper.isEmpty());
        });
    };
    QLineEdit *office = basicsField(BasicsForm::officeEmail, QStringLiteral("officeEmail"));
    // These hints affect on-screen keyboards: they ask for an email layout without automatic
    // capitals.
    office->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    office->setPlaceholderText(QStringLiteral("paraggelies@etaireia.gr"));
    captioned(office, QStringLiteral("Email γραφείου"), {});
    QLineEdit *seller = basicsField(BasicsForm::salesName, QStringLiteral("salesName"));
    captioned(seller, QStringLiteral("Όνομα πωλητή"), QStringLiteral("Γράφεται στο Excel και στο email"));
    switchTile(&app::Settings::autoSend);
    QLineEdit *domains = basicsField(BasicsForm::sharedDomains, QStringLiteral("sharedDomains"));
    domains->setPlaceholderText(QStringLiteral("ergostasio.gr, logistirio.gr"));
    captioned(domains, QStringLiteral("Εσωτερικά email (domains)"),
              QStringLiteral("Domains που στέλνουν για πολλούς πελάτες (π.χ. του λογιστηρίου σας: logistirio.gr). "
                             "Χωρίστε τα με κόμμα."));

    section(QStringLiteral("excelGroup"), QStringLiteral("Μορφή Excel"));
    // The constructor takes columns then format, while the callback delivers format then columns.
    m_excel = new ExcelFormatPicker(
        m_state.settings().excelColumns, m_state.settings().excelFormat,
        [this](QString format, QStringList columns) {
            // Both values are copied into the change, which is applied later, after this callback
            // may have returned. They go into one save, so the format and its columns cannot be
            // stored apart.
            platform::runInBackground(saveChange([format, columns](app::Settings &settings) {
                settings.excelFormat = format;
                settings.excelColumns = columns;
            }));
        },
        content);
    group->addWidget(m_excel);

    section(QStringLiteral("backupGroup"), QStringLiteral("Αντίγραφο ασφαλείας"));
    QLabel *backupText = mutedLabel(content, QStringLiteral("backupText"), true);
    backupText->setWordWrap(true);
    backupText->setContentsMargins(4, 4, 4, 8);
    group->addWidget(backupText);
    m_refreshers.append([backupText] {
        backupText->setText(
            app::i18n::tr(QStringLiteral("Ό,τι έχει μάθει η εφαρμογή, διορθώσεις, ρυθμίσεις, κωδικοί, στατιστικά "
                                         "και αρχεία ERP σε ένα αρχείο με κωδικό. Σε νέο κινητό: «Επαναφορά» και "
                                         "συνεχίζει από εκεί που ήταν.")));
    });
    // Without file dialogs from the host the buttons are left out, and the group shows its
    // explanation only.
    if (services::FileDialogs *dialogs = hostFileDialogs())
        group->addWidget(new BackupButtons(m_state, *dialogs, dispatchServices(), content));

    section(QStringLiteral("appearanceGroup"), QStringLiteral("Εμφάνιση"));
    QLineEdit *company = basicsField(BasicsForm::companyName, QStringLiteral("companyName"));
    captioned(company, QStringLiteral("Όνομα εταιρείας"),
              QStringLiteral("Στην κορυφή της εφαρμογής και στην οθόνη εκκίνησης"));
    SettingsTile *logo = tile(QStringLiteral("logoTile"));
    described(
        logo, [] { return app::i18n::tr(QStringLiteral("Λογότυπο εταιρείας")); },
        [] { return app::i18n::tr(QStringLiteral("PNG ή JPG, καλύτερα με διάφανο φόντο")); });
    m_logo = plainLabel(logo, QStringLiteral("logoPreview"));
    m_logo->setFixedSize(logoSize);
    m_logo->setAlignment(Qt::AlignCenter);
    // The preview goes in front of the texts. The two buttons added below follow them, first
    // remove, then choose.
    logo->addLeading(m_logo);
    m_removeLogo = new QPushButton(QStringLiteral("✕"), logo);
    m_removeLogo->setObjectName(QStringLiteral("removeLogo"));
    m_removeLogo->setProperty("flat", true);
    logo->addTrailing(m_removeLogo);
    m_chooseLogo = tonalButton(logo, QStringLiteral("chooseLogo"), QStringLiteral("Επιλογή"));
    logo->addTrailing(m_chooseLogo);
    connect(m_removeLogo, &QPushButton::clicked, this, [this] { platform::runInBackground(removeLogo()); });
    connect(m_chooseLogo, &QPushButton::clicked, this, [this] { platform::runInBackground(pickLogo()); });
    switchTile(&app::Settings::logoWatermark);

    if (screenSlots().aiPage) {
        section(QStringLiteral("aiGroup"), QStringLiteral("AI (προαιρετικό)"));
        SettingsTile *ai = tile(QStringLiteral("aiTile"));
        described(
            ai, [] { return app::i18n::tr(QStringLiteral("AI στο internet")); },
            [this] { return aiTileSubtitle(m_state.settings()); });
        ai->opens([this] { screenSlots().aiPage(this, m_state); });
    } else {
        // A card is opened in this case too, without a heading. Otherwise the tile below would
        // land in the appearance card, which group still points to.
        section(QStringLiteral("aiLogGroup"), {});
    }
    SettingsTile *aiLog = tile(QStringLiteral("aiLogTile"));
    described(
        aiLog, [] { return app::i18n::tr(QStringLiteral("Τι στάλθηκε στο AI")); },
        [] { return app::i18n::tr(QStringLiteral("Ό,τι έφυγε προς AI στο internet, χωρίς προσωπικά στοιχεία")); });
    aiLog->opens([this] { AiLogPage::open(this, m_state); });

    section(QStringLiteral("aboutGroup"), QStringLiteral("Σχετικά"));
    SettingsTile *account = tile(QStringLiteral("accountTile"));
    described(
        account, [] { return app::i18n::tr(QStringLiteral("Λογαριασμός Kolvex")); }, [] { return QString(); });
    account->opens([this] { pushPage(new AccountPage(m_state)); });
    SettingsTile *version = tile(QStringLiteral("versionTile"));
    described(
        version, [] { return QStringLiteral("Brevanto ") + app::programVersion(); },
        [this] {
            const std::optional<app::AccountSession> &session = m_state.session();
            // Passes on just the email of the session, or nothing when no session exists, so the
            // subtitle text is worked out from a plain optional string.
            return aboutSubtitle(session ? std::optional<QString>(session->email) : std::nullopt);
        });
    SettingsTile *update = tile(QStringLiteral("updateTile"));
    described(
        update, [] { return app::i18n::tr(QStringLiteral("Έλεγχος για ενημέρωση")); }, [] { return QString(); });
    // No chevron here: the tile starts a check and opens no page on the stack.
    update->opens([this] { platform::runInBackground(checkAndShowUpdate(this, m_state)); }, false);

    // The bar keeps its own height, and the stretch of 1 gives the scroll area the rest, so the
    // title stays in place while the groups scroll.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.bar);
    layout->addWidget(scroll, 1);
}

// Brings the page in line with the state. It can run at any time and as often as needed, so
// nothing in here may start a save.
void SettingsPage::refresh()
{
    const app::Settings &settings = m_state.settings();
    m_title->setText(app::i18n::tr(QStringLiteral("Ρυθμίσεις")));
    setPlainToolTip(m_back, app::i18n::tr(QStringLiteral("Πίσω")));
    setPlainToolTip(m_help, app::i18n::tr(QStringLiteral("Βοηθός")));
    // The colour is worked out from the current palette and baked into the style text. That is why
    // a palette change has to come back through refresh().
    const QString headingStyle = QStringLiteral("font-weight: 700; font-size: 13px; padding: 4px 4px 0 4px; color: %1;")
                                     .arg(QColor::fromRgba(colorScheme(brightnessOf(palette())).primary).name());
    for (const auto &[label, greek] : m_headings) {
        label->setText(app::i18n::tr(greek));
        label->setStyleSheet(headingStyle);
    }
    for (const std::function<void()> &refresher : m_refreshers)
        refresher();

    // The form is refilled from the settings first, and the fields then copy from the form, not
    // from the settings directly.
    m_basics.refill(settings);
    for (const auto &[field, edit] : m_fields)
        if (edit->text() != m_basics.text(field))
            edit->setText(m_basics.text(field));

    m_removeCustomers->setVisible(offersRemoval(settings, app::ErpFile::customers));
    setPlainToolTip(m_removeCustomers, app::i18n::tr(QStringLiteral("Αφαίρεση")));
    setPlainToolTip(m_removeLogo, app::i18n::tr(QStringLiteral("Αφαίρεση")));
    // The two loops differ on purpose: these three buttons carry words that must be translated
    // again, while the remove buttons only show a cross and have a translated tooltip.
    for (QPushButton *button :
         {m_chooseButtons[app::ErpFile::items], m_chooseButtons[app::ErpFile::customers], m_chooseLogo})
        relabel(button);
    // The file and logo actions share one runner, so while one of them is busy the five buttons
    // are disabled together.
    for (QPushButton *button : {m_chooseButtons[app::ErpFile::items], m_chooseButtons[app::ErpFile::customers],
                                m_chooseLogo, m_removeCustomers, m_removeLogo})
        button->setEnabled(!m_fileAction.busy());

    // A stored number that is not among the choices gives -1, which leaves the box with nothing
    // selected. The setting itself is not changed by this.
    m_days->setCurrentIndex(m_days->findData(settings.days));
    m_excel->setValues(settings.excelColumns, settings.excelFormat);
    const std::optional<QByteArray> &logo = m_state.logo();
    QPixmap picture;
    if (logo)
        picture.loadFromData(*logo);
    // Covers two cases: no logo stored, and stored bytes that cannot be read as a picture. Both
    // show the placeholder.
    if (picture.isNull()) {
        m_logo->setPixmap({});
        m_logo->setText(QStringLiteral("🖼"));
    } else {
        // Fits the picture into 56 by 40 without distortion. One of 200 by 100 becomes 56 by 28,
        // and one of 100 by 100 becomes 40 by 40.
        m_logo->setPixmap(picture.scaled(logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Depends on the stored bytes and not on the decoded picture, so a logo that cannot be shown
    // can still be removed.
    m_removeLogo->setVisible(logo.has_value());
}

void SettingsPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt can deliver this event before the widgets exist. A null m_title marks that time, and
    // refresh() would then have nothing to fill.
    if (event->type() == QEvent::PaletteChange && m_title)
        refresh();
}

// Saves the typed texts when Enter is pressed. When the form has nothing to apply, it ends without
// a save.
QCoro::Task<> SettingsPage::saveBasics()
{
    const platform::Guard guard(this);
    const std::optional<app::Settings> settings = m_basics.applied(m_state.settings());
    if (!settings)
        co_return;
    app::AppState *state = &m_state;
    // A copy of the form as it is sent. The user can go on typing while the save runs, and this
    // copy still holds exactly what was written.
    const BasicsForm sent = m_basics;
    auto saving = m_settingsSave.run([state, settings] { return state->saveSettings(*settings); }, snackFailure(this));
    const bool saved = co_await guard(std::move(saving));
    // After a failed save the form is not told that its text was saved, so that text can be sent
    // again with Enter or on closing the page.
    if (!saved)
        co_return;
    // Gets the copy and not the current form, which may already hold newer text that was not part
    // of this save.
    m_basics.saved(sent);
    refresh();
}

// Saves one change made by a switch or picker. The change is passed as a function, so it can be
// applied to the settings as they are when the save starts.
QCoro::Task<> SettingsPage::saveChange(std::function<void(app::Settings &)> change, bool refreshInbox)
{
    app::AppState *state = &m_state;
    // A switch flipped while another change saves is saved too, not dropped.
    auto saving = runOnScreen(
        QPointer<QObject>(this), [state, change, refreshInbox] { return saveAndRefresh(state, change, refreshInbox); },
        [this](const base::UserError &error) {
            showSnack(this, app::shownMessage(error));
            // Puts the control back to the stored value, since the click had already changed how
            // it looks.
            refresh();
        });
    // Needs no guard, because nothing after this wait touches the page.
    co_await std::move(saving);
}

// Works with the state alone and not with the page, so it does not depend on the page staying
// open.
QCoro::Task<> SettingsPage::saveAndRefresh(app::AppState *state, std::function<void(app::Settings &)> change,
                                           bool refreshInbox)
{
    // Starts from a copy of the current settings and changes only what was asked, so the other
    // settings keep their stored values.
    app::Settings settings = state->settings();
    change(settings);
    auto saving = state->saveSettings(std::move(settings));
    co_await std::move(saving);
    // Comes after the save, so the inbox is read with the new settings. If the save throws, this
    // step is skipped.
    if (refreshInbox) {
        auto refreshing = state->refresh();
        co_await std::move(refreshing);
    }
}

// Lets the user choose an Excel file and imports it. The dialog, the reading and the import form
// one action in m_fileAction, so it counts as busy from the opening of the dialog on.
QCoro::Task<> SettingsPage::pick(app::ErpFile file)
{
    // The functions below may run after the page was closed. This pointer then turns null, where a
    // plain this would dangle.
    const QPointer<SettingsPage> self(this);
    app::AppState *state = &m_state;
    // Translated once, so the dialog, the success message and the error carry the same name even
    // if the language changes in between.
    const QString label = app::i18n::tr(app::erpLabel(file));
    auto picking = m_fileAction.run(
        [self, state, file, label]() -> QCoro::Task<> {
            const platform::Guard guard(self);
            auto choosing = chooseOneFile(self.data(), label, QStringLiteral("Excel (*.xlsx)"));
            const std::optional<QString> path = co_await guard(std::move(choosing));
            // Cancelled: ends without a message, and the earlier import stays.
            if (!path)
                co_return;
            const QByteArray bytes = readFile(*path);
            // The state gets the bare file name and the content, not the path: "/docs/items.xlsx"
            // arrives as "items.xlsx".
            auto importing = state->importFile(file, QFileInfo(*path).fileName(), bytes);
            const QString count = co_await guard(std::move(importing));
            showSnack(self, label + QStringLiteral(": ") + count);
        },
        [self, label](const base::UserError &error) {
            // A failed import gets a dialog instead of a short snack message. It is returned as a
            // task, so the runner can wait for it to close.
            return showInfo(
                self, label,
                app::i18n::trf(QStringLiteral("Το αρχείο δεν διαβάστηκε:\n\n{0}"), app::shownMessage(error)));
        });
    co_await std::move(picking);
}

QCoro::Task<> SettingsPage::removeCustomers()
{
    app::AppState *state = &m_state;
    // The function captures only the state, so the removal does not depend on the page. A failure
    // is shown as a snack.
    auto removing =
        m_fileAction.run([state] { return state->removeFile(app::ErpFile::customers); }, snackFailure(this));
    co_await std::move(removing);
}

QCoro::Task<> SettingsPage::pickLogo()
{
    const QPointer<SettingsPage> self(this);
    app::AppState *state = &m_state;
    auto picking = m_fileAction.run(
        [self, state]() -> QCoro::Task<> {
            // The picker can outlive the page. Unlike pick(), this needs no guard, because the
            // code after the wait uses only the state.
            auto choosing = chooseOneFile(self.data(), app::i18n::tr(QStringLiteral("Λογότυπο εταιρείας")),
                                          app::i18n::tr(QStringLiteral("Εικόνες"))
                                              + QStringLiteral(" (*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG)"));
            const std::optional<QString> path = co_await std::move(choosing);
            if (!path)
                co_return;
            // The bytes are stored as read, without checking that they form a picture. refresh()
            // copes with bytes that do not decode.
            auto storing = state->setLogo(readFile(*path));
            co_await std::move(storing);
        },
        snackFailure(this));
    co_await std::move(picking);
}

QCoro::Task<> SettingsPage::removeLogo()
{
    app::AppState *state = &m_state;
    // Setting no value is how a logo is removed. It goes through the same runner as choosing one,
    // so the two share its busy state.
    auto removing = m_fileAction.run([state] { return state->setLogo(std::nullopt); }, snackFailure(this));
    co_await std::move(removing);
}

}  // namespace ui

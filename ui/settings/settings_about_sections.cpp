/*
 * Builds three sections of the settings screen: backup, appearance and about. Each constructor
 * lays out its rows once, and what changes later is redrawn through callbacks such as onRefresh.
 * Longer actions are coroutines started in the background from a button. They differ in what they
 * occupy: a logo change runs under the section's own operation, while the customer export runs
 * under the shared context. The functions at the end hand the sections out as plain
 * SettingsSection pointers.
 */
#include "app/app_state.h"
#include "app/storage/files.h"
#include "app/storage/translation.h"
#include "app/system/app_update.h"
#include "app/system/program_info.h"
#include "base/maker_contact.h"
#include "host_api/services/file_dialogs.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "ui/common/flow_layout.h"
#include "ui/common/host_services.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/window_dialog.h"
#include "ui/settings/account_page.h"
#include "ui/settings/backup_buttons.h"
#include "ui/settings/customer_config_file.h"
#include "ui/settings/settings_sections_p.h"
#include "ui/settings/update_dialog.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace ui {

namespace {

constexpr int companyFieldWidth = 340;
// The largest size a shown logo may take, in logical pixels; its height is also the label's
// minimum.
constexpr QSize logoBox{120, 40};
constexpr int customerNameWidth = 420;

// Buttons keep their own width inside a row's control column.
QPushButton *compact(QPushButton *button)
{
    // Maximum makes the size hint an upper bound, so the row cannot stretch the button. The button
    // is returned so that the call can wrap its creation.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

// Offers the full backup and restore, and ties their progress and outcome to the settings context.
class BackupSection final : public SettingsSection {
public:
    explicit BackupSection(SettingsContext &context)
        : SettingsSection(context, QStringLiteral("backup"), QStringLiteral("Αντίγραφο ασφαλείας"))
    {
        services::FileDialogs *dialogs = context.fileDialogs();
        // Without file dialogs a copy could be neither saved nor picked, so the section stays
        // without its row.
        if (!dialogs)
            return;
        auto *buttons = new BackupButtons(context.state(), *dialogs, dispatchServices(), this);
        // A copy made or restored holds the dialog: Save must not write the
        // settings a restore is replacing, nor the old ones over them after it.
        connect(buttons, &BackupButtons::runningChanged, &context, &SettingsContext::setHeld);
        connect(buttons, &BackupButtons::restored, &context, &SettingsContext::reload);
        addRow(
            QStringLiteral("Όλα τα δεδομένα"), buttons,
            QStringLiteral("Ό,τι έχει μάθει η εφαρμογή, διορθώσεις, ρυθμίσεις, κωδικοί, στατιστικά και αρχεία ERP σε "
                           "ένα αρχείο με κωδικό (π.χ. σε USB). Σε νέο υπολογιστή: «Επαναφορά» και συνεχίζει από "
                           "εκεί."));
    }
};

// The company name is a held settings text, whereas a chosen or removed logo goes straight to the
// application state.
class AppearanceSection final : public SettingsSection {
public:
    explicit AppearanceSection(SettingsContext &context)
        : SettingsSection(context, QStringLiteral("appearance"), QStringLiteral("Εμφάνιση"))
    {
        addRow(QStringLiteral("Όνομα εταιρείας"),
               field(QStringLiteral("companyName"), heldText(&app::Settings::companyName),
                     {.width = companyFieldWidth}));

        auto *logoLine = new QWidget(this);
        auto *line = new QHBoxLayout(logoLine);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel *logo = plainLabel(this, QStringLiteral("logo"));
        // Keeps the row at one height whether it shows a picture or the text for no logo.
        logo->setMinimumHeight(logoBox.height());
        QPushButton *choose = button(
            QStringLiteral("chooseLogo"), QStringLiteral("Επιλογή…"),
            [this] { platform::runInBackground(chooseLogo()); }, WhileBusy::enabled);
        QPushButton *remove = button(
            QStringLiteral("removeLogo"), QStringLiteral("Αφαίρεση"),
            [this] { platform::runInBackground(removeLogo()); }, WhileBusy::enabled);
        line->addWidget(logo);
        line->addWidget(choose);
        line->addWidget(remove);
        line->addStretch(1);
        // Tells three cases apart: no logo shows the placeholder text, a readable one its picture,
        // and stored bytes that do not decode an empty label. The remove button follows the stored
        // bytes and not the picture, so it is there in the last case too.
        onRefresh([this, logo, remove] {
            const std::optional<QByteArray> &stored = state().logo();
            const QImage image = stored ? QImage::fromData(*stored) : QImage();
            remove->setVisible(stored.has_value());
            if (image.isNull()) {
                logo->setPixmap(QPixmap());
                logo->setText(stored ? QString() : app::i18n::tr(QStringLiteral("(χωρίς λογότυπο)")));
                return;
            }
            // The picture is fitted into the box with its proportions kept: 600 by 100 becomes 120
            // by 20, and 300 by 300 becomes 40 by 40. A smaller one is enlarged in the same way.
            logo->setPixmap(QPixmap::fromImage(image.scaled(logoBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        });
        addRow(QStringLiteral("Λογότυπο"), logoLine);
        addSwitch(&app::Settings::logoWatermark);
        addHint(QStringLiteral("Το λογότυπο (PNG ή JPG, καλύτερα με διάφανο φόντο) φαίνεται στην οθόνη εκκίνησης, πάνω "
                               "αριστερά και αχνό στο φόντο. Το όνομα γράφεται δίπλα στο λογότυπο."));
    }

private:
    // Shares m_logoChange with removeLogo. An error thrown in pickLogo is meant for the context's
    // toast.
    QCoro::Task<bool> chooseLogo()
    {
        return m_logoChange.run([this] { return pickLogo(); }, context().toastFailure());
    }

    // Picks, reads and stores in turn. Until setLogo is called nothing has changed, so leaving at
    // any earlier step keeps the present logo.
    QCoro::Task<> pickLogo()
    {
        const platform::Guard guard(this);
        services::FileDialogs *dialogs = context().fileDialogs();
        if (!dialogs)
            co_return;
        auto picking = dialogs->openFiles(context().view(), app::i18n::tr(QStringLiteral("Λογότυπο")),
                                          {app::i18n::tr(QStringLiteral("Εικόνες (*.png *.jpg *.jpeg)"))}, false);
        const QStringList picked = co_await guard(std::move(picking));
        // A cancelled choice is a normal end, without a message.
        if (picked.isEmpty())
            co_return;
        auto reading = app::read(picked.first());
        const std::optional<QByteArray> bytes = co_await guard(std::move(reading));
        // A failed read arrives as an empty optional, not as an exception, so it is turned into an
        // error here to give the user a message.
        if (!bytes)
            throw platform::AppError(QStringLiteral("Η εικόνα δεν διαβάζεται."));
        // The file's bytes are stored as they were read, at their full size; scaling happens only
        // for display.
        auto storing = state().setLogo(*bytes);
        co_await guard(std::move(storing));
    }

    QCoro::Task<bool> removeLogo()
    {
        // The operation captures the state and not the section, so the removal itself needs no
        // member of this object.
        app::AppState *removing = &state();
        return m_logoChange.run([removing] { return removing->setLogo(std::nullopt); }, context().toastFailure());
    }

    // The logo's buttons stay usable while the dialog is busy, one change at a time.
    ScreenOperation m_logoChange{this};
};

// The customer's name for the configuration file; none when cancelled or left blank.
QCoro::Task<std::optional<QString>> askCustomerName(QWidget *context, QString prefilled)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("customerConfigName"));
    dialog->setTitle(app::i18n::tr(QStringLiteral("Εξαγωγή ρυθμίσεων πελάτη")));
    auto *content = new QWidget(dialog->card());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(app::i18n::tr(QStringLiteral("Όνομα πελάτη")), content);
    auto *name = new QLineEdit(prefilled, content);
    name->setObjectName(QStringLiteral("customerName"));
    name->setFixedWidth(customerNameWidth);
    layout->addWidget(caption);
    layout->addWidget(name);
    dialog->setContent(content);
    dialog->setContentWidth(customerNameWidth);
    dialog->setInitialFocus(name);
    dialog->addButton(QStringLiteral("Άκυρο"), dialogNo);
    dialog->addButton(QStringLiteral("Εξαγωγή"), dialogYes, true);
    // The dialog goes as it is answered, so the name is kept as it is typed.
    auto typed = std::make_shared<QString>(prefilled);
    // The text is shared by this connection and the coroutine, so it lives as long as either needs
    // it. It starts as the prefilled name because textChanged does not fire when the user accepts
    // the name untouched.
    QObject::connect(name, &QLineEdit::textChanged, dialog, [typed](const QString &text) { *typed = text; });
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await reply;
    // A dialog closed without an answer holds no value, which also differs from dialogYes. Spaces
    // around the name are dropped, and a name of spaces only counts as blank.
    if (answer != dialogYes || typed->trimmed().isEmpty())
        co_return std::nullopt;
    co_return typed->trimmed();
}

// Brings together the export of a customer configuration, the version line and the account and
// update buttons.
class AboutSection final : public SettingsSection {
public:
    explicit AboutSection(SettingsContext &context) : SettingsSection(context, QString(), QStringLiteral("Σχετικά"))
    {
        // This button is disabled while the context is busy, unlike the account and update
        // buttons, because the export runs as the context's own operation.
        QPushButton *exporting = compact(button(
            QStringLiteral("exportCustomerConfig"), QStringLiteral("Εξαγωγή ρυθμίσεων πελάτη…"),
            [this] { platform::runInBackground(exportCustomerConfig()); }, WhileBusy::disabled));
        exporting->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
        addRow(QStringLiteral("Ρυθμίσεις πελάτη"), exporting,
               QStringLiteral("Ένα αρχείο με τις ρυθμίσεις, τα αρχεία ERP και το λογότυπο αυτής της εγκατάστασης, "
                              "χωρίς κωδικούς, για τη διαμόρφωση της εταιρείας του πελάτη."));
        // The version line with the account and update buttons under it, which
        // would not fit beside it in a narrow window.
        auto *about = new QWidget(this);
        auto *column = new QVBoxLayout(about);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(label(QStringLiteral("versionLine"), [] { return versionLine(); }));
        // The layout is made without a parent because the widget already has its column layout and
        // can hold only one; addLayout below takes it over.
        auto *buttons = new FlowLayout(nullptr, 6);
        buttons->addWidget(button(
            QStringLiteral("makerAccount"), QStringLiteral("Λογαριασμός Kolvex…"),
            [this] {
                // Outside a page stack the click does nothing.
                if (PageStack *stack = PageStack::of(this))
                    stack->push(new AccountPage(state()));
            },
            WhileBusy::enabled));
        // Decided once, when the section is built: without an address for the update service there
        // is no button to check with.
        if (!app::builtInUpdateService().base.isEmpty()) {
            buttons->addWidget(button(
                QStringLiteral("checkUpdate"), QStringLiteral("Έλεγχος για ενημέρωση"),
                [this] { platform::runInBackground(checkAndShowUpdate(this, state())); }, WhileBusy::enabled));
        }
        column->addLayout(buttons);
        addRow(QString(), about);
    }

private:
    // Phone and email each bring their own separator, so a missing one leaves no stray dot: with
    // only an email the line is the version, one dot and the email.
    static QString versionLine()
    {
        QString line = QStringLiteral("Brevanto ") + app::programVersion();
        if (const QString phone = base::versionLinePhone(); !phone.isEmpty())
            line += app::i18n::trf(QStringLiteral("  ·  Υποστήριξη: {0}"), phone);
        if (const QString email = app::supportEmail(); !email.isEmpty())
            line += QStringLiteral("  ·  ") + email;
        return line;
    }

    // Runs under the context's operation rather than one of the section's own, so the whole
    // settings screen counts as busy until the file is written or the user cancels.
    QCoro::Task<bool> exportCustomerConfig()
    {
        return context().run([this] { return writeConfig(); }, context().toastFailure());
    }

    // Asks for the name, then the folder, and only then writes. A cancel at either question ends
    // quietly, with no file and no toast.
    QCoro::Task<> writeConfig()
    {
        const platform::Guard guard(this);
        services::FileDialogs *dialogs = context().fileDialogs();
        if (!dialogs)
            co_return;
        // The question opens with the name the state gives in companyConfigFrom, which the user
        // may change.
        auto asking = askCustomerName(context().view(), state().companyConfigFrom());
        const std::optional<QString> customer = co_await guard(std::move(asking));
        if (!customer)
            co_return;
        auto choosing = context().whileChoosing(dialogs->chooseFolder(
            context().view(), app::i18n::tr(QStringLiteral("Πού να αποθηκευτεί το αρχείο ρυθμίσεων")), {}));
        const QString folder = co_await guard(std::move(choosing));
        if (folder.isEmpty())
            co_return;
        // The name arrives trimmed and not blank, as askCustomerName gives none otherwise. The
        // toast needs the path the writer returns, so it can appear only after a successful write.
        auto writing = writeCustomerConfig(state(), folder, *customer);
        const QString path = co_await guard(std::move(writing));
        context().toast(app::i18n::trf(QStringLiteral("Αποθηκεύτηκε: {0}"), path));
    }
};

}  // namespace

// The section classes stay private to this unit; callers get the base type and cannot depend on
// more.
SettingsSection *backupSection(SettingsContext &context)
{
    return new BackupSection(context);
}

SettingsSection *appearanceSection(SettingsContext &context)
{
    return new AppearanceSection(context);
}

SettingsSection *aboutSection(SettingsContext &context)
{
    return new AboutSection(context);
}

}  // namespace ui

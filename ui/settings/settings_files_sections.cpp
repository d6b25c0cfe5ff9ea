/*
 * Builds three sections of the settings dialog: the ERP files, the Excel export and the sending to
 * the office. The constructors lay out the rows once and hand over callbacks that reread the state
 * on refresh, so later changes reach the widgets only through those callbacks. Clicks start
 * coroutines in the background. The file actions change the app state directly through the
 * context, while the export folder and Excel format are written to the draft and followed by a
 * refresh that shows them.
 */
#include "app/app_state.h"
#include "app/storage/counts.h"
#include "app/storage/erp_file.h"
#include "app/storage/translation.h"
#include "host_api/services/file_dialogs.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/elided_label.h"
#include "ui/order/not_items_dialog.h"
#include "ui/settings/excel_format_picker.h"
#include "ui/settings/settings_page_rules_p.h"
#include "ui/settings/settings_sections_p.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace ui {

namespace {

// The stored file of a row: its remembered path, else its name, else the demo data.
QString shownFile(const app::AppState &state, app::ErpFile file)
{
    const app::Settings &settings = state.settings();
    const QString name = app::erpName(file);
    // A missing key and an empty stored path both give an empty string here, so both fall through
    // to the stored name.
    if (const QString path = settings.filePaths.value(name); !path.isEmpty())
        return path;
    if (const QString stored = settings.fileNames.value(name); !stored.isEmpty())
        return stored;
    // Just the items row has demo data to announce. A customers row with nothing stored stays
    // blank, in demo mode too.
    if (file == app::ErpFile::items && state.demoMode())
        return app::i18n::tr(QStringLiteral("Demo δεδομένα (παρουσίαση)"));
    return QString();
}

// The hint with the count of the last import, when one is stored.
QString fileHint(const app::AppState &state, app::ErpFile file)
{
    const bool items = file == app::ErpFile::items;
    const auto &counts = state.settings().fileCounts;
    const QString name = app::erpName(file);
    // A missing key reads as 0, so this number alone cannot tell "never counted" from "counted
    // none". The contains() test below does: a stored 0 still gets a count text, a missing entry
    // gets none.
    const int counted = counts.value(name);
    const QString count =
        !counts.contains(name) ? QString()
        : items ? app::i18n::trCount(counted, QStringLiteral("  ·  {0} είδος"), QStringLiteral("  ·  {0} είδη"))
                : app::i18n::trCount(counted, QStringLiteral("  ·  {0} πελάτης"), QStringLiteral("  ·  {0} πελάτες"));
    // The count brings its own leading separator and goes in at {0}, right after the full stop.
    // With 250 items the hint ends in "Τεμ/Κιβώτιο.  ·  250 είδη"; without a count it ends at the
    // full stop, with no dangling dot.
    return app::i18n::trf(items ? QStringLiteral("Ένα Excel με όλα τα στοιχεία: Κωδικός, Όνομα/Περιγραφή και "
                                                 "Τεμ/Κιβώτιο.{0}")
                                : QStringLiteral("Στήλες: Κωδικός, Επωνυμία, Email, ΑΦΜ. Για αυτόματη αναγνώριση "
                                                 "πελάτη.{0}"),
                          count);
}

class FilesSection final : public SettingsSection {
public:
    explicit FilesSection(SettingsContext &context)
        : SettingsSection(context, QStringLiteral("files"), QStringLiteral("Αρχεία"))
    {
        addFileRow(app::ErpFile::items, QStringLiteral("Είδη (Excel από το ERP) *"));
        addFileRow(app::ErpFile::customers, QStringLiteral("Πελάτες (Excel)"));
        // Stays enabled while an action runs, because the list opens outside context().run and
        // neither imports nor removes a file.
        QPushButton *view = button(
            QStringLiteral("viewNotItems"), QStringLiteral("Προβολή…"),
            [this] { platform::runInBackground(viewNotItems()); }, WhileBusy::enabled);
        // The subtitle is a callback, not a finished text, so the number is read again on refresh
        // after the list was edited.
        addRow(QStringLiteral("Δεν είναι είδη"),
               label(QStringLiteral("notItemsCount"), [this] { return notItemsSubtitle(state().notItems().size()); }),
               {}, {view});
    }

private:
    // Builds one file row: an outlined box with the stored file, the choose button and, for
    // customers, a remove button. Object names start with the ERP name of the file, so that name
    // must differ between the two rows.
    void addFileRow(app::ErpFile file, const QString &greekLabel)
    {
        const QString name = app::erpName(file);
        auto *box = new QFrame(this);
        box->setProperty("outlined", true);
        auto *shown = new ElidedLabel(box);
        shown->setObjectName(name + QStringLiteral("File"));
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(12, 8, 12, 8);
        boxLayout->addWidget(shown);
        // The label starts empty and gets its text from this callback alone, so an import shows up
        // once the section is refreshed.
        onRefresh([this, shown, file] { shown->setText(shownFile(state(), file)); });
        QList<QWidget *> trailing{button(
            name + QStringLiteral("Choose"), QStringLiteral("Επιλογή…"),
            [this, file] { platform::runInBackground(pickFile(file)); }, WhileBusy::disabled)};
        if (file == app::ErpFile::customers) {
            // Not while an import or a download runs: either would bring the file back.
            QPushButton *remove = iconButton(
                QStringLiteral("removeCustomers"), QStringLiteral("✕"), QStringLiteral("Αφαίρεση"),
                [this] { platform::runInBackground(removeCustomers()); }, WhileBusy::disabled);
            // Visibility follows the stored file name and not the path, unlike the text of the
            // row, which prefers the path.
            onRefresh(
                [this, remove, name] { remove->setVisible(!state().settings().fileNames.value(name).isEmpty()); });
            trailing.append(remove);
        }
        addRow(
            greekLabel, box, [this, file] { return fileHint(state(), file); }, trailing);
    }

    // Wraps importPicked in context().run, which takes a function and so starts the coroutine
    // itself. A failure thrown in there ends up in the toast, with its message in place of {0}.
    QCoro::Task<bool> pickFile(app::ErpFile file)
    {
        return context().run([this, file] { return importPicked(file); },
                             context().toastFailure(QStringLiteral("Το αρχείο δεν διαβάστηκε: {0}")));
    }

    QCoro::Task<> importPicked(app::ErpFile file)
    {
        // The section can be destroyed while the picker is open or the import is running. Both
        // waits go through this guard, because the code after them still uses the section.
        const platform::Guard guard(this);
        services::FileDialogs *dialogs = context().fileDialogs();
        // Without a file dialog service the action ends quietly. That is no failure, so no toast
        // appears.
        if (!dialogs)
            co_return;
        auto picking = context().whileChoosing(dialogs->openFiles(context().view(), app::i18n::tr(app::erpLabel(file)),
                                                                  {QStringLiteral("Excel (*.xlsx)")}, false));
        const QStringList picked = co_await guard(std::move(picking));
        // A cancelled picker gives an empty list. Leaving here also protects first() below, which
        // needs at least one entry.
        if (picked.isEmpty())
            co_return;
        auto importing = state().importFileAt(file, picked.first());
        const QString read = co_await guard(std::move(importing));
        context().toast(app::i18n::tr(app::erpLabel(file)) + QStringLiteral(": ") + read);
    }

    QCoro::Task<bool> removeCustomers()
    {
        // The function given to run works on the app state alone and keeps no pointer to the
        // section, so it needs no guard.
        app::AppState *removing = &state();
        return context().run([removing] { return removing->removeFile(app::ErpFile::customers); },
                             context().toastFailure());
    }

    QCoro::Task<> viewNotItems()
    {
        const platform::Guard guard(this);
        auto viewing = showNotItems(context().view(), state());
        co_await guard(std::move(viewing));
        // The user may have changed the list in the dialog, so the count in the subtitle is read
        // again once it closes.
        context().refresh();
    }
};

class ExportSection final : public SettingsSection {
public:
    explicit ExportSection(SettingsContext &context)
        : SettingsSection(context, QStringLiteral("export"), QStringLiteral("Εξαγωγή"))
    {
        // Choosing a folder only edits the draft, so the button need not wait for a running
        // action.
        QPushButton *choose = button(
            QStringLiteral("chooseOutDir"), QStringLiteral("Επιλογή…"),
            [this] { platform::runInBackground(chooseFolder()); }, WhileBusy::enabled);
        addRow(QStringLiteral("Φάκελος εξαγωγής Excel"),
               field(QStringLiteral("outDir"), heldText(&app::Settings::outDir), {}), {}, {choose});
        const app::Settings &held = draft().settings;
        // Mind the order: the constructor and setValues take the columns first and then the
        // format, but the callback delivers the format first.
        auto *picker = new ExcelFormatPicker(
            held.excelColumns, held.excelFormat,
            [this](QString format, QStringList columns) {
                draft().settings.excelFormat = std::move(format);
                draft().settings.excelColumns = std::move(columns);
                // The draft must be written before this refresh, since the refresh fills the
                // picker from the draft and would otherwise put the old values back. The explicit
                // this-> is needed because the constructor's parameter hides the method of the
                // same name.
                this->context().refresh();
            },
            this);
        picker->setObjectName(QStringLiteral("excelFormatPicker"));
        onRefresh([this, picker] { picker->setValues(draft().settings.excelColumns, draft().settings.excelFormat); });
        addRow(QStringLiteral("Μορφή Excel"), picker);
    }

private:
    QCoro::Task<> chooseFolder()
    {
        // The folder dialog can outlive the section, and the draft is written after the wait, so
        // the wait is guarded.
        const platform::Guard guard(this);
        services::FileDialogs *dialogs = context().fileDialogs();
        if (!dialogs)
            co_return;
        // The dialog is given the folder now in the draft, including one typed but not yet saved.
        // Trimming keeps stray spaces around the typed path out of it.
        auto choosing = dialogs->chooseFolder(context().view(), app::i18n::tr(QStringLiteral("Φάκελος εξαγωγής Excel")),
                                              draft().settings.outDir.trimmed());
        const QString chosen = co_await guard(std::move(choosing));
        // An empty answer means cancelled, and the folder already in the draft stays.
        if (chosen.isEmpty())
            co_return;
        draft().settings.outDir = chosen;
        // Only the draft has changed so far. The refresh brings the new folder into the text
        // field.
        context().refresh();
    }
};

class OfficeSection final : public SettingsSection {
public:
    explicit OfficeSection(SettingsContext &context)
        : SettingsSection(context, QStringLiteral("office"), QStringLiteral("Αποστολή στο γραφείο (προαιρετικό)"))
    {
        // Both text fields of this section are bound to their setting by a member pointer through
        // heldText, as the folder field of the export section is.
        addRow(QStringLiteral("Email γραφείου"),
               field(QStringLiteral("officeEmail"), heldText(&app::Settings::officeEmail),
                     {.placeholder = QStringLiteral("π.χ. grafeio@etaireia.gr")}),
               QStringLiteral("Με αυτό εμφανίζεται το κουμπί «Στο γραφείο» στην παραγγελία."));
        addRow(QStringLiteral("Όνομα πωλητή"),
               field(QStringLiteral("salesName"), heldText(&app::Settings::salesName), {}),
               QStringLiteral("Γράφεται στο Excel και στο email."));
        addSwitch(&app::Settings::autoSend);
    }
};

}  // namespace

// The three factories return the base type, so the section classes can stay private to this source
// file.
SettingsSection *filesSection(SettingsContext &context)
{
    return new FilesSection(context);
}

SettingsSection *exportSection(SettingsContext &context)
{
    return new ExportSection(context);
}

SettingsSection *officeSection(SettingsContext &context)
{
    return new OfficeSection(context);
}

}  // namespace ui

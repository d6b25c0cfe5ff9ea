/*
 * Builds the email section: the choice of mail kind with the rows of each kind, an optional second
 * IMAP account, the internal domains, the number of days and a refresh button. The rows are made
 * once in the constructor, and refresh then only shows or hides them by what the draft holds.
 * Controls edit the draft, while the signed-in account, the stored Microsoft folder name and the
 * mail refresh come from the app state. The connection test, the sign-in and the folder picker run
 * as the dialog's one busy action and write their results into the draft when they finish.
 */
#include "app/app_state.h"
#include "app/storage/translation.h"
#include "mail/outlook_source.h"
#include "platform/lifetime_guard.h"
#include "ui/common/day_choices.h"
#include "ui/settings/imap_providers.h"
#include "ui/settings/mail_kinds_p.h"
#include "ui/settings/settings_checks_p.h"
#include "ui/settings/settings_choice_p.h"
#include "ui/settings/settings_sections_p.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QStyle>

namespace ui {

namespace {

using FormOf = ImapForm SettingsDraft::*;

// The value held in mailKind, and also the start of the radio button's object name.
const QString microsoftKind = QStringLiteral("microsoft");
constexpr int secondAccountShift = 24;

QFont semiBold(QFont font)
{
    // The font is a copy of the label's own, so family and size stay and only the weight changes.
    font.setWeight(QFont::DemiBold);
    return font;
}

// The rows of one account's form; the server row and the status line show only at times.
struct FormRows {
    QList<QWidget *> always;
    QWidget *server = nullptr;
    QWidget *status = nullptr;

    // The list holds null pointers until server and status are set, so it is for rows that
    // addImapFields has finished.
    QList<QWidget *> all() const { return always + QList<QWidget *>{server, status}; }
};

class EmailSection final : public ChoiceSection {
public:
    // The calls follow the order of the rows on screen, and each keeps the widgets that refresh
    // needs later.
    explicit EmailSection(SettingsContext &context)
        : ChoiceSection(context, QStringLiteral("email"), QStringLiteral("Email"))
    {
        addKinds();
        addOutlookRow();
        // The text starts the object names of the form's controls, such as "imapHost", and the
        // member pointer says which form of the draft they edit. The second account uses the same
        // code with "imap2".
        m_firstRows = addImapFields(QStringLiteral("imap"), &SettingsDraft::imap);
        addMicrosoftRows();
        addCheck(QStringLiteral("mail2"),
                 QStringLiteral("Και δεύτερο email ταυτόχρονα (Gmail, Yahoo, iCloud ή άλλο IMAP)"),
                 heldFlag(&app::Settings::mail2), false);
        m_secondRows = addImapFields(QStringLiteral("imap2"), &SettingsDraft::imap2);
        // The server row and the status line are shifted too, though they may be hidden now, so
        // that they line up with the rest once they appear.
        for (QWidget *line : m_secondRows.all())
            shiftRight(line, secondAccountShift);
        // The field edits the text as typed; it is split into domains only when the save is
        // planned, so a half-typed list is not rewritten under the cursor.
        addRow(QStringLiteral("Εσωτερικά email"),
               field(QStringLiteral("sharedDomains"), [](SettingsDraft &held) -> QString & { return held.domainsText; },
                     {}),
               [] {
                   // The sample domains stay outside the translated pieces and read the same in
                   // each language.
                   return app::i18n::tr(
                              QStringLiteral("Domains που στέλνουν για πολλούς πελάτες (πωλητές, αποθήκη), χωρισμένα "
                                             "με κόμμα, π.χ."))
                          + QStringLiteral(" poliseis.gr, apothiki.gr. ")
                          + app::i18n::tr(QStringLiteral("Από αυτά δεν «μαθαίνει» πελάτη ανά email."));
               });
        addDays();
        addRefresh();
        addSwitch(&app::Settings::markRead);
        // This must come last: it uses the rows and the status label made above, which are null or
        // empty before. The class is final, so the call from the constructor reaches the override
        // below.
        refresh();
    }

protected:
    // Only the rows of the chosen kind are shown; hidden forms keep their values.
    void refresh() override
    {
        const app::Settings &held = draft().settings;
        const QString &kind = held.mailKind;
        // The whole line is hidden and not just the block on it, so that no empty line is left in
        // the layout.
        lineOf(m_outlookRow)->setVisible(kind == outlookKind);
        showForm(m_firstRows, kind == imapKind, held, draft().imap);
        for (QWidget *row : m_microsoftRows)
            row->setVisible(kind == microsoftKind);
        // The status needs text as well as the right kind, which is why it is kept apart from the
        // other Microsoft rows.
        lineOf(m_msStatus)->setVisible(kind == microsoftKind && !draft().msStatus.isEmpty());
        // The second form follows the tick alone, whatever the first account's kind is. The tick
        // is enough here even without an address, since the address can only be typed once the
        // form is shown.
        showForm(m_secondRows, held.mail2, held, draft().imap2);
    }

private:
    void addKinds()
    {
        const std::pair<QString, QString> kinds[] = {
            {outlookKind, QStringLiteral("Outlook (κλασικός, εγκατεστημένος στον υπολογιστή)")},
            {imapKind, QStringLiteral("IMAP (Gmail, Yahoo, iCloud, εταιρικό email…)")},
            {microsoftKind, QStringLiteral("Microsoft 365 / Outlook.com (νέο Outlook, Hotmail)")}};
        QList<RadioChoice> choices;
        // The closures outlive the local array, so each takes its own copy of kind. Choosing one
        // only changes the held kind; the rows follow at the next refresh.
        for (const auto &[kind, greek] : kinds)
            choices.append({kind + QStringLiteral("Kind"), greek,
                            [this, kind] { return draft().settings.mailKind == kind; },
                            [this, kind] { draft().settings.mailKind = kind; }});
        addChoices(choices);
    }

    void addOutlookRow()
    {
        // The text is computed at each refresh, so a newly picked folder shows without more code.
        // An empty name stands for the inbox and is shown as such.
        QLabel *folder = label(QStringLiteral("outlookFolder"), [this] {
            const QString &chosen = draft().settings.outlookFolder;
            return chosen.isEmpty() ? app::i18n::tr(QStringLiteral("Εισερχόμενα")) : chosen;
        });
        folder->setFont(semiBold(folder->font()));
        QPushButton *pick = button(
            QStringLiteral("pickOutlook"), QStringLiteral("Επιλογή από Outlook…"),
            [this] { startBusy([this] { return pickOutlook(); }); }, WhileBusy::disabled);
        m_outlookRow = addRow(QStringLiteral("Φάκελος παραγγελιών"), folder,
                              QStringLiteral("Ο φάκελος (σε οποιονδήποτε λογαριασμό του Outlook) όπου έρχονται οι "
                                             "παραγγελίες. Χρειάζεται ο κλασικός Outlook ανοιχτός."),
                              {pick});
    }

    // The rows of one account's form, in order, to be shown or hidden together.
    FormRows addImapFields(const QString &name, FormOf formOf)
    {
        // Only the account's member pointers are copied. The closures below look the form and the
        // settings up through draft() each time they run, so none of them holds a reference to an
        // older form.
        const ImapAccount account = (draft().*formOf).account;
        const TextOf providerOf = heldText(account.provider);
        const TextOf folderOf = heldText(account.folder);
        FormRows rows;
        // Host, port, address and password are what a connection test is made with, so an edit of
        // any of them is reported to the form. The provider does this through chooseProvider
        // instead.
        std::function<void()> edited = [this, formOf] { (draft().*formOf).edited(); };
        QComboBox *provider = choice(
            name + QStringLiteral("Provider"), 280,
            [] {
                // The untranslated name is the held value and the translation only the text, so a
                // change of language leaves the held provider valid.
                Choices shown;
                for (const ImapProvider &known : imapProviders())
                    shown.append({known.name, app::i18n::tr(known.name)});
                return shown;
            },
            [this, providerOf] { return providerOf(draft()); },
            [this, formOf](const QString &chosen) { (draft().*formOf).chooseProvider(draft().settings, chosen); });
        rows.always.append(addRow(QStringLiteral("Πάροχος"), sideBySide({provider})));

        QLineEdit *host = field(name + QStringLiteral("Host"), heldText(account.host), {.onEdited = edited});
        QLineEdit *port = field(name + QStringLiteral("Port"),
                                [formOf](SettingsDraft &held) -> QString & { return (held.*formOf).port; },
                                {.placeholder = QStringLiteral("Θύρα"), .width = 90, .onEdited = edited});
        // Host and port share a row kept out of the always list, because it shows only for a
        // provider whose server the user types.
        rows.server = addRow(QStringLiteral("Διακομιστής IMAP"), host, {}, {port});
        rows.always.append(addRow(QStringLiteral("Email"),
                                  field(name + QStringLiteral("Email"), heldText(account.user), {.onEdited = edited})));
        QPushButton *test = button(
            name + QStringLiteral("Test"), QStringLiteral("Σύνδεση και φάκελοι"), [this, formOf] { testImap(formOf); },
            WhileBusy::disabled);
        rows.always.append(
            addRow(QStringLiteral("Κωδικός πρόσβασης"),
                   field(name + QStringLiteral("Password"),
                         [formOf](SettingsDraft &held) -> QString & { return (held.*formOf).password; },
                         {.placeholder = QStringLiteral("κενό = ο αποθηκευμένος"), .secret = true, .onEdited = edited}),
                   [this, providerOf] {
                       // The hint follows the chosen provider at each refresh; a provider that is
                       // not in the list has none.
                       const ImapProvider *known = imapProvider(providerOf(draft()));
                       return known ? app::i18n::tr(known->hint) : QString();
                   },
                   {test}));
        // The line is kept instead of the label on it, so showing, hiding and shifting act on the
        // whole line. It stands between the password and the folder, next to the button that fills
        // it.
        rows.status = lineOf(addStatus([this, formOf] { return (draft().*formOf).status; }));
        // The IMAP folder is held by the value that is also shown, so the same getter serves as
        // the text before a test. The Microsoft rows need a separate name for this.
        rows.always.append(
            addRow(QStringLiteral("Φάκελος"),
                   folderControl(
                       name, [this, formOf]() -> const FolderList & { return (draft().*formOf).folders; },
                       [this, folderOf]() -> QString & { return folderOf(draft()); },
                       [this, folderOf] { return folderOf(draft()); })));
        return rows;
    }

    // The unlisted text until a test or sign-in lists the folders, then a drop-down of their names.
    QWidget *folderControl(const QString &name, std::function<const FolderList &()> folders,
                           std::function<QString &()> folder, std::function<QString()> unlisted)
    {
        auto *stack = new QStackedWidget(this);
        QLabel *text = label(name + QStringLiteral("FolderText"), std::move(unlisted));
        // The folder's id is the value and its name the text. A held id that is not among the
        // listed folders leaves the drop-down without a choice until one is picked.
        QComboBox *list = choice(
            name + QStringLiteral("Folder"), 360,
            [folders] {
                Choices shown;
                for (const auto &[id, folderName] : folders())
                    shown.append({id, folderName});
                return shown;
            },
            [folder] { return folder(); }, [folder](const QString &chosen) { folder() = chosen; });
        stack->addWidget(text);
        stack->addWidget(sideBySide({list}));
        // With Maximum the stack takes no more height than its pages ask for, so spare room in the
        // dialog does not stretch the row.
        stack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // Page 0 is the text and page 1 the drop-down, in the order they were added above. An
        // empty list goes back to the text.
        onRefresh([stack, folders] { stack->setCurrentIndex(folders().isEmpty() ? 0 : 1); });
        return stack;
    }

    void addMicrosoftRows()
    {
        QPushButton *signIn = button(
            QStringLiteral("signInMicrosoft"), QStringLiteral("Σύνδεση με Microsoft"),
            [this] {
                // Written before the action starts, so the line has something to say while the
                // browser is open; signInMs replaces it with the result.
                draft().msStatus = app::i18n::tr(QStringLiteral("Ανοίγει η σελίδα της Microsoft στον browser…"));
                startBusy([this] { return signInMs(); });
            },
            WhileBusy::disabled);
        m_microsoftRows.append(addRow(QStringLiteral("Λογαριασμός"),
                                      label(QStringLiteral("msAccount"),
                                            [this] {
                                                // The outcome of a sign-in brings only folders and a
                                                // status to the draft, so the account's name is read
                                                // from the app state.
                                                const QString &account = state().settings().msAccount;
                                                return account.isEmpty()
                                                           ? app::i18n::tr(QStringLiteral("Δεν έχει γίνει σύνδεση"))
                                                           : account;
                                            }),
                                      QStringLiteral("Ανοίγει η σελίδα σύνδεσης της Microsoft στον browser: η "
                                                     "εφαρμογή δεν βλέπει τον κωδικό σας."),
                                      {signIn}));
        // Only the label is kept here, so refresh has to find its line through lineOf.
        m_msStatus = addStatus([this] { return draft().msStatus; });
        // Before a sign-in in this dialog the stored folder's name stands for the id.
        m_microsoftRows.append(
            addRow(QStringLiteral("Φάκελος"),
                   folderControl(
                       QStringLiteral("ms"), [this]() -> const FolderList & { return draft().msFolders; },
                       [this]() -> QString & { return draft().settings.msFolderId; },
                       [this] { return state().settings().msFolderName; })));
    }

    void addDays()
    {
        // The drop-down works on texts, so the number goes out as "7" and comes back through toInt
        // as 7. A held number that is not offered shows as no choice and stays as it is until the
        // user picks one.
        QComboBox *days = choice(
            QStringLiteral("days"), 110,
            [] {
                Choices shown;
                for (const int count : dayChoices)
                    shown.append({QString::number(count), QString::number(count)});
                return shown;
            },
            [this] { return QString::number(draft().settings.days); },
            [this](const QString &chosen) { draft().settings.days = chosen.toInt(); });
        addRow(QStringLiteral("Ημέρες"), sideBySide({days}),
               QStringLiteral("Τα email των τελευταίων ημερών στη λίστα."));
    }

    void addRefresh()
    {
        // The stored settings are refreshed, not the held edits.
        QPushButton *refreshNow = button(
            QStringLiteral("refreshMail"), QStringLiteral("Ανανέωση email τώρα"),
            [this] { startBusy([this] { return state().refresh(); }); }, WhileBusy::disabled);
        refreshNow->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        // The text beside the button wraps, so the row can still fit in a narrow dialog.
        QLabel *automatic =
            label(QStringLiteral("refreshAutomatic"), QStringLiteral("Γίνεται και αυτόματα κάθε λεπτό."));
        automatic->setProperty("tone", QStringLiteral("muted"));
        automatic->setWordWrap(true);
        addRow(QString(), sideBySide({refreshNow, automatic}));
    }

    static void showForm(const FormRows &rows, bool shown, const app::Settings &held, const ImapForm &form)
    {
        // With shown false the whole form disappears, whatever the provider or the status says.
        // With it true, the server row still needs a provider with a typed server and the status
        // line needs text.
        for (QWidget *row : rows.always)
            row->setVisible(shown);
        rows.server->setVisible(shown && typesOwnServer(held.*form.account.provider));
        rows.status->setVisible(shown && !form.status.isEmpty());
    }

    void testImap(const FormOf &formOf)
    {
        ImapForm &form = draft().*formOf;
        // Set before the action starts, so an older result does not stand beside a running test.
        form.status = app::i18n::tr(QStringLiteral("Σύνδεση…"));
        // A copy of the fields as they are now: typing during the test does not change what is
        // tested, and the outcome can compare the form with it afterwards.
        const ImapAccountFields fields = ImapAccountFields::of(draft().settings, form);
        // This method returns before the test ends, so the closure takes copies of fields and
        // formOf and leaves the local reference to the form behind.
        startBusy([this, fields, formOf] { return showImapTest(fields, formOf); });
    }

    // The parameters are taken by value so that they live in the coroutine itself, beyond the
    // closure that started it.
    QCoro::Task<> showImapTest(ImapAccountFields fields, FormOf formOf)
    {
        // The code after the await uses the section again, so the wait goes through a guard tied
        // to this section.
        const platform::Guard guard(this);
        auto testing = testImapAccount(state(), std::move(fields));
        const ImapTestOutcome outcome = co_await guard(std::move(testing));
        // The form is looked up only now, not held across the await. applyTo decides whether the
        // result still belongs to it.
        outcome.applyTo(draft().settings, draft().*formOf);
    }

    QCoro::Task<> signInMs()
    {
        const platform::Guard guard(this);
        auto signingIn = signInMicrosoft(state());
        const MsSignInOutcome outcome = co_await guard(std::move(signingIn));
        // The status is set in either case, so a failed sign-in shows its message too; folders
        // come only with a successful one.
        draft().msStatus = outcome.status;
        outcome.applyTo(draft());
    }

    QCoro::Task<> pickOutlook()
    {
        const platform::Guard guard(this);
        auto picking = mail::pickOutlookFolder();
        const std::optional<QString> picked = co_await guard(std::move(picking));
        // No value means that nothing was picked, and the held folder stays. A picked one changes
        // only the draft, so it takes effect with the save.
        if (picked)
            draft().settings.outlookFolder = *picked;
    }

    // These point to widgets in the section's layout and are kept only so that refresh can show
    // and hide them.
    QWidget *m_outlookRow = nullptr;
    FormRows m_firstRows;
    QList<QWidget *> m_microsoftRows;
    QLabel *m_msStatus = nullptr;
    FormRows m_secondRows;
};

}  // namespace

SettingsSection *emailSection(SettingsContext &context)
{
    return new EmailSection(context);
}

}  // namespace ui

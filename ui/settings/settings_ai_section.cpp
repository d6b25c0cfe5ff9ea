/*
 * Builds the AI section of the settings dialog, where a pair of radio buttons picks local or
 * internet AI and refresh shows the rows of that side. Edits land in the draft shared through the
 * context, and a refresh brings every block back in line with it. A check or a key lookup takes an
 * AiCheck snapshot of the draft, awaits the answer and writes it back only while the draft still
 * holds the same choice. The lookup runs in the background when the section is built and again
 * whenever the side or the provider changes.
 */
#include "ui/settings/settings_checks_p.h"
#include "ui/settings/settings_choice_p.h"
#include "ui/settings/settings_sections_p.h"

#include "ai/providers.h"
#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"

#include <QComboBox>

namespace ui {

namespace {

class AiSection final : public ChoiceSection {
public:
    explicit AiSection(SettingsContext &context)
        : ChoiceSection(context, QStringLiteral("ai"), QStringLiteral("AI (προαιρετικό)"))
    {
        // Each add call appends to the section's rows, so the order of these calls is the order on
        // screen.
        addWhere();
        m_localRows.append(lineOf(addSwitch(&app::Settings::localThink)));
        m_localRows.append(addRow(QString(), sideBySide({button(
                                                 QStringLiteral("checkLocalAi"), QStringLiteral("Έλεγχος τοπικού AI"),
                                                 [this] { startCheck(); }, WhileBusy::disabled)})));
        // This check and the next are in neither row list, so they stay visible for both local and
        // internet AI.
        addCheck(QStringLiteral("aiOcr"),
                 QStringLiteral("Ανάγνωση χειρόγραφων: φωτογραφίες, σαρώσεις και σαρωμένα PDF"),
                 heldFlag(&app::Settings::aiOcr), false);
        addCheck(QStringLiteral("aiAssistant"),
                 QStringLiteral("Βοηθός AI: συνομιλία για την παραγγελία, τα είδη και τα email"),
                 heldFlag(&app::Settings::aiAssistant), false);
        addCloudRows();
        // Follows the stored settings, not the draft, so unsaved edits don't affect it. An empty
        // text hides the line.
        addStatus([this] {
            return state().settings().aiLocalOnly
                       ? QStringLiteral("🔒 ")
                             + app::i18n::tr(
                                 QStringLiteral("Η εταιρεία επιτρέπει μόνο τοπικό AI: τίποτα δεν στέλνεται στο "
                                                "internet."))
                       : QString();
        });
        addStatus([this] { return draft().aiStatus; });
        // Blocks refresh themselves when added, but the section's own refresh has not run yet;
        // without this call both sets of rows would show until the next refresh.
        refresh();
        readKeyState();
    }

protected:
    void refresh() override
    {
        for (QWidget *row : m_localRows)
            row->setVisible(draft().localAi());
        for (QWidget *row : m_cloudRows)
            row->setVisible(!draft().localAi());
    }

private:
    void addWhere()
    {
        QList<RadioChoice> choices;
        // The first pass gives localAi and the second cloudAi; local is captured by value, so each
        // button keeps its own side.
        for (const bool local : {true, false})
            choices.append({local ? QStringLiteral("localAi") : QStringLiteral("cloudAi"),
                            local ? QStringLiteral("Τοπικά στον υπολογιστή (Ollama): δωρεάν, τίποτα δεν βγαίνει στο "
                                                   "internet")
                                  : QStringLiteral("AI στο internet: καλύτερη ακρίβεια, με κλειδί API του παρόχου που "
                                                   "θα διαλέξετε"),
                            [this, local] { return draft().localAi() == local; },
                            [this, local] {
                                // The draft must change first, because readKeyState takes its
                                // snapshot from it.
                                draft().chooseLocal(local);
                                readKeyState();
                            }});
        for (QRadioButton *choice : addChoices(choices))
            lockWhileBusy(choice);
    }

    void addCloudRows()
    {
        QComboBox *provider = choice(
            QStringLiteral("aiProvider"), 280,
            [] {
                Choices shown;
                // The local provider is left out because the radio buttons choose it, not this
                // list.
                for (const ai::AiProvider &known : ai::aiProviders())
                    if (known.id != ai::localProvider)
                        shown.append({known.id, known.name});
                return shown;
            },
            [this] { return draft().cloud; },
            [this](const QString &chosen) {
                draft().chooseCloud(chosen);
                readKeyState();
            });
        lockWhileBusy(provider);
        m_cloudRows.append(addRow(QStringLiteral("Πάροχος AI"), sideBySide({provider})));

        QLineEdit *key = field(QStringLiteral("aiKey"), [](SettingsDraft &held) -> QString & { return held.aiKeyText; },
                               {.secret = true});
        // hasAiKey arrives later from the background lookup, so the placeholder is worked out on
        // each refresh. With a stored key, an empty field means that key is used.
        onRefresh([this, key] {
            key->setPlaceholderText(draft().hasAiKey ? app::i18n::tr(QStringLiteral("κενό = το αποθηκευμένο"))
                                                     : QString());
        });
        QPushButton *check = button(
            QStringLiteral("checkAiKey"), QStringLiteral("Έλεγχος κλειδιού"), [this] { startCheck(); },
            WhileBusy::disabled);
        m_cloudRows.append(addRow(
            QStringLiteral("Κλειδί API"), key,
            [this] {
                // Looked up on each refresh, so the hint follows the chosen provider; if no id
                // matches, the place stays empty.
                QString where;
                for (const ai::AiProvider &known : ai::aiProviders())
                    if (known.id == draft().cloud)
                        where = known.keyHint;
                return app::i18n::trf(
                    QStringLiteral("Κλειδί από {0}. Με το AI στο internet στέλνονται στον πάροχο μόνο όσα χρειάζεται "
                                   "κάθε λειτουργία, με χρέωση στον λογαριασμό σας. Με το τοπικό AI ή με τις "
                                   "επιλογές κλειστές, δεν στέλνεται τίποτα."),
                    where);
            },
            {check}));
        m_cloudRows.append(lineOf(addSwitch(&app::Settings::aiLocalFirst, false)));
    }

    // A check asks about the choice it started with: the choice stays put until it ends.
    void lockWhileBusy(QWidget *control)
    {
        onRefresh([this, control] { control->setEnabled(!context().busy()); });
    }

    // Shared by the local and the cloud button: the snapshot, not the button, decides which check
    // runs.
    void startCheck()
    {
        draft().aiStatus = app::i18n::tr(QStringLiteral("Έλεγχος…"));
        // Captured by value, so the check works on the key and provider as they were at the click.
        const AiCheck check = AiCheck::of(draft());
        startBusy([this, check] { return checked(check); });
    }

    // Takes the snapshot by value because the coroutine outlives the call that started it. The
    // outcome compares the choice itself before it touches the draft.
    QCoro::Task<> checked(AiCheck check)
    {
        const platform::Guard guard(this);
        auto checking = checkAi(state(), std::move(check));
        const AiCheckOutcome outcome = co_await guard(std::move(checking));
        outcome.applyTo(draft());
    }

    // Does not go through startBusy, so the choice can change while the lookup runs; keyState has
    // to allow for that.
    void readKeyState() { platform::runInBackground(keyState(AiCheck::of(draft()))); }

    QCoro::Task<> keyState(AiCheck choice)
    {
        const platform::Guard guard(this);
        auto reading = hasAiKey(state(), choice);
        const bool has = co_await guard(std::move(reading));
        // Drops a late answer. If the lookup for provider A ends after the user picked B, the
        // providers differ and A's result is ignored; the lookup started for B sets the flag.
        if (!choice.sameChoice(draft()))
            co_return;
        draft().hasAiKey = has;
        // Nothing else redraws when a background answer arrives, and the key's placeholder depends
        // on the flag.
        context().refresh();
    }

    // Whole rows, not owned here; refresh shows one list and hides the other.
    QList<QWidget *> m_localRows;
    QList<QWidget *> m_cloudRows;
};

}  // namespace

SettingsSection *aiSection(SettingsContext &context)
{
    // Created without a parent, so it belongs to the caller until it is placed in a widget tree.
    // It keeps a reference to the context, which must outlive it.
    return new AiSection(context);
}

}  // namespace ui

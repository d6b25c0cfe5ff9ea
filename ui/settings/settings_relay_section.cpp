/*
 * Builds the settings block for the relay: an address field, a secret key field beside a check
 * button, and a status line. The check takes its address and key from the dialog's draft, not from
 * saved settings, and runs as the context's busy work. Its answer is written back into the draft
 * as text, which the status line reads.
 */
#include "ui/settings/settings_checks_p.h"
#include "ui/settings/settings_choice_p.h"
#include "ui/settings/settings_sections_p.h"

#include "app/storage/translation.h"
#include "platform/lifetime_guard.h"

namespace ui {

namespace {

class RelaySection final : public ChoiceSection {
public:
    explicit RelaySection(SettingsContext &context)
        : ChoiceSection(context, QStringLiteral("relay"), QStringLiteral("Viber / WhatsApp (προαιρετικό)"))
    {
        addRow(QStringLiteral("Διεύθυνση υπηρεσίας"),
               field(QStringLiteral("relayUrl"), heldText(&app::Settings::relayUrl),
                     {.placeholder = QStringLiteral("https://minimata.example.gr/")}));
        QLineEdit *key =
            field(QStringLiteral("relayKey"), [](SettingsDraft &held) -> QString & { return held.relayKeyText; },
                  {.placeholder = QStringLiteral("κενό = το αποθηκευμένο"), .secret = true, .width = 340});
        QPushButton *check = button(
            QStringLiteral("checkRelay"), QStringLiteral("Έλεγχος"),
            [this] {
                // Set before the work starts, so that the result replaces this text and not the
                // other way round.
                draft().relayStatus = app::i18n::tr(QStringLiteral("Έλεγχος…"));
                // Both strings are copied into the coroutine's own parameters, so later typing in
                // the fields does not change a check that is already under way.
                startBusy([this] { return checked(draft().settings.relayUrl, draft().relayKeyText); });
            },
            WhileBusy::disabled);
        addRow(QStringLiteral("Κλειδί"), sideBySide({narrowable(key), check}),
               QStringLiteral("Οι παραγγελίες που στέλνουν οι πελάτες στο WhatsApp Business ή στο Viber της εταιρείας "
                              "φαίνονται μόνες τους στη λίστα, σαν email. Διεύθυνση και κλειδί δίνει ο προμηθευτής. "
                              "Χωρίς αυτά: αντιγραφή του μηνύματος και «Νέα παραγγελία» → «Επικόλληση κειμένου»."));
        addStatus([this] { return draft().relayStatus; });
    }

private:
    QCoro::Task<> checked(QString address, QString key)
    {
        const platform::Guard guard(this);
        auto checking = checkRelay(state(), std::move(address), std::move(key));
        // The next line reaches the draft through this section, hence the wait goes through the
        // guard.
        const QString status = co_await guard(std::move(checking));
        draft().relayStatus = status;
    }
};

}  // namespace

SettingsSection *relaySection(SettingsContext &context)
{
    return new RelaySection(context);
}

}  // namespace ui

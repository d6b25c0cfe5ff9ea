/*
 * Builds the Pylon section of the settings dialog, where one mode choice decides which rows show.
 * The constructor adds the rows and files the mode-dependent ones under the relay list or the API
 * list; rows in neither list show in both modes. Input goes straight into the shared draft, and
 * refresh() reads the mode back from it to set visibility. The connection check and the catalogue
 * download share one path: start() shows a progress text and begins the busy action, and
 * finished() replaces that text with the result.
 */
#include "ui/settings/settings_checks_p.h"
#include "ui/settings/settings_choice_p.h"
#include "ui/settings/settings_sections_p.h"

#include "app/storage/translation.h"
#include "platform/lifetime_guard.h"
#include "ui/common/flow_layout.h"
#include "ui/common/plain_label.h"
#include "ui/common/tooltips.h"
#include "ui/settings/relay_card.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

// Shared by the API fields and the password field, so they line up.
constexpr int fieldWidth = 340;

// Makes the accessor through which a field reads and writes one entry of the draft's pylon map.
// The key is copied into the closure because the accessor outlives this call. Indexing creates a
// missing entry as empty text, so a key never stored before is still editable.
TextOf pylonValue(const QString &key)
{
    return [key](SettingsDraft &held) -> QString & { return held.settings.pylon[key]; };
}

class PylonSection final : public ChoiceSection {
public:
    explicit PylonSection(SettingsContext &context)
        : ChoiceSection(context, QStringLiteral("pylon"), QStringLiteral("Σύνδεση με Pylon (προαιρετικό)"))
    {
        addMode();
        m_relayRows.append(lineOf(
            addHint(QStringLiteral("Η παραγγελία πηγαίνει στη βάση της Kolvex για την εταιρεία σας και το Pylon τη "
                                   "διαβάζει μόνο του (σενάριο συνδεσιμότητας και Χρονοπρογραμματιστής). Ο πελάτης "
                                   "βρίσκεται από τον κωδικό του."))));
        // Made once: the card keeps its one-time password for as long as the section lives.
        auto *card = new RelayCard(state(), this);
        card->setObjectName(QStringLiteral("pylonRelayCard"));
        card->setFixedWidth(620);
        // The line around the card goes into the relay list, not the card, so the whole line
        // disappears in API mode.
        QWidget *cardLine = sideBySide({card});
        addWide(cardLine);
        m_relayRows.append(cardLine);
        addApiRows();
        addDocumentRow();
        // This check is in neither list, since the unit of measure matters in both modes.
        addCheck(QStringLiteral("pylonBoxes"),
                 QStringLiteral("Η 1η μονάδα μέτρησης στο Pylon είναι το κιβώτιο (αλλιώς τεμάχια)"),
                 {[](const SettingsDraft &held) { return pylonBoxes.isOn(held.settings.pylon); },
                  [](SettingsDraft &held, bool on) { pylonBoxes.set(held.settings.pylon, on); }});
        addCatalogRow();
        addHint(QStringLiteral("Τα στοιχεία βγαίνουν από το Pylon: Οργάνωση → Για Προχωρημένους → Συνδεσιμότητα → API "
                               "→ Παράμετροι. Ο πελάτης βρίσκεται στο Pylon από το ΑΦΜ του (στήλη ΑΦΜ στο Excel "
                               "πελατών)."));
        // Sets the first visibility. It must come after addApiRows(), which creates the status
        // line that refresh() dereferences.
        refresh();
    }

protected:
    // Switching the mode only changes which rows show; hidden fields keep their values.
    void refresh() override
    {
        const bool bridge = pylonBridge.isOn(draft().settings.pylon);
        for (QWidget *row : m_relayRows)
            row->setVisible(bridge);
        for (QWidget *row : m_apiRows)
            row->setVisible(!bridge);
        // The status line depends on its text as well as the mode, so it is kept out of m_apiRows;
        // there it would show as an empty line before the first check.
        m_status->setVisible(!bridge && !draft().pylonStatus.isEmpty());
    }

private:
    void addMode()
    {
        auto *group = new QButtonGroup(this);
        QList<QWidget *> parts;
        const std::pair<bool, QString> modes[] = {{false, QStringLiteral("Connectivity API")},
                                                  {true, QStringLiteral("Σενάρια βάσης (μέσω Kolvex)")}};
        // Each button compares the draft's mode with its own value, so exactly one of the two
        // reads as chosen. The value is captured by copy because the callbacks run long after this
        // loop.
        for (const auto &[bridge, greek] : modes)
            parts.append(radio(
                group, bridge ? QStringLiteral("pylonBridge") : QStringLiteral("pylonApi"), greek,
                [this, bridge] { return pylonBridge.isOn(draft().settings.pylon) == bridge; },
                [this, bridge] { pylonBridge.set(draft().settings.pylon, bridge); }));
        addRow(QStringLiteral("Τρόπος"), flowOf(parts));
    }

    void addApiRows()
    {
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Διεύθυνση API"), QStringLiteral("pylon_url")},
            {QStringLiteral("Εφαρμογή"), QStringLiteral("pylon_app")},
            {QStringLiteral("Βάση (alias)"), QStringLiteral("pylon_db")},
            {QStringLiteral("Κωδικός σεναρίου API"), QStringLiteral("pylon_apicode")},
            {QStringLiteral("Χρήστης API"), QStringLiteral("pylon_user")}};
        // The key is both the field's object name and its entry in the pylon map, so renaming one
        // here also changes where the value is stored.
        for (const auto &[greek, key] : rows)
            m_apiRows.append(
                addRow(greek, sideBySide({narrowable(field(key, pylonValue(key), {.width = fieldWidth}))})));
        // The typed password goes to a draft member of its own, not into the pylon map. An empty
        // field stands for the stored password, as the placeholder says, and is passed on to the
        // action as empty text.
        QLineEdit *password = field(
            QStringLiteral("pylonPassword"), [](SettingsDraft &held) -> QString & { return held.pylonPasswordText; },
            {.placeholder = QStringLiteral("κενό = ο αποθηκευμένος"), .secret = true, .width = fieldWidth});
        QPushButton *check = button(
            QStringLiteral("checkPylon"), QStringLiteral("Έλεγχος σύνδεσης"),
            [this] { start(QStringLiteral("Σύνδεση…"), &checkPylon); }, WhileBusy::disabled);
        // The button shares the password's row, so both hide together in bridge mode.
        m_apiRows.append(addRow(QStringLiteral("Κωδικός API"), sideBySide({narrowable(password), check})));
        m_status = lineOf(addStatus([this] { return draft().pylonStatus; }));
    }

    // A small field with its label inside its frame.
    QWidget *smallField(const QString &greekLabel, const QString &key, int width)
    {
        auto *box = new QWidget(this);
        box->setFixedWidth(width);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        QLabel *caption = plainLabel(box, key + QStringLiteral("Label"));
        caption->setProperty("tone", QStringLiteral("muted"));
        caption->setProperty("size", QStringLiteral("small"));
        // The caption gets its text in a refresh callback, not once at creation, so it is
        // translated anew at each refresh.
        onRefresh([caption, greekLabel] { caption->setText(app::i18n::tr(greekLabel)); });
        layout->addWidget(caption);
        // No width is given here: the fixed width of the surrounding box limits the field.
        layout->addWidget(field(key, pylonValue(key), {}));
        return box;
    }

    QWidget *flowOf(const QList<QWidget *> &widgets)
    {
        auto *group = new QWidget(this);
        auto *flow = new FlowLayout(group);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QWidget *widget : widgets)
            flow->addWidget(widget);
        return group;
    }

    void addDocumentRow()
    {
        QWidget *orders = smallField(QStringLiteral("Script"), QStringLiteral("pylon_orders"), 150);
        QWidget *comments = smallField(QStringLiteral("Πεδίο σχολίων"), QStringLiteral("pylon_comments"), 140);
        // These two are listed one by one, not as a row, because the rest of the row serves both
        // modes. API mode shows all five fields; bridge mode leaves series, branch and payment.
        m_apiRows.append({orders, comments});
        addRow(QStringLiteral("Παραστατικό"),
               flowOf({smallField(QStringLiteral("Σειρά"), QStringLiteral("pylon_series"), 90),
                       smallField(QStringLiteral("Υποκ/μα"), QStringLiteral("pylon_branch"), 130),
                       smallField(QStringLiteral("Τρόπος πληρωμής"), QStringLiteral("pylon_payment"), 130), orders,
                       comments}));
    }

    void addCatalogRow()
    {
        QPushButton *download = button(
            QStringLiteral("downloadPylon"), QStringLiteral("Λήψη ειδών και πελατών"),
            [this] { start(QStringLiteral("Λήψη από το Pylon…"), &downloadPylon); }, WhileBusy::disabled);
        download->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        onRefresh([download] {
            setPlainToolTip(download,
                            app::i18n::tr(QStringLiteral("Είδη και πελάτες κατευθείαν από το Pylon, αντί για Excel")));
        });
        // Here the whole row is listed, so the two script fields and the download button vanish
        // together in bridge mode.
        m_apiRows.append(addRow(
            QStringLiteral("Κατάλογος"),
            flowOf({smallField(QStringLiteral("Script ειδών"), QStringLiteral("pylon_items"), 150),
                    smallField(QStringLiteral("Script πελατών"), QStringLiteral("pylon_customers"), 150), download})));
    }

    // The check and the download both run as the dialog's busy action, so that
    // nothing that would race them (a removal of the customers' file) runs meanwhile.
    using PylonAction = QCoro::Task<QString> (*)(app::AppState &, app::TextMap, QString);
    // The progress text is set before the action starts, so the status already has something to
    // show while it runs. Fields and password are copied at the click, so typing during the run
    // does not change what was sent.
    void start(const QString &greekProgress, PylonAction action)
    {
        draft().pylonStatus = app::i18n::tr(greekProgress);
        startBusy([this, action, fields = draft().pylonSettings(), password = draft().pylonPasswordText] {
            return finished(action, fields, password);
        });
    }

    // The parameters are taken by value on purpose: a coroutine keeps its own copies of them
    // across the wait, while references into the calling closure could dangle.
    QCoro::Task<> finished(PylonAction action, app::TextMap fields, QString password)
    {
        const platform::Guard guard(this);
        auto running = action(state(), std::move(fields), std::move(password));
        // The section may be destroyed during the wait, and the next line uses its draft, so the
        // result is awaited through the guard bound to this section.
        const QString status = co_await guard(std::move(running));
        // Replaces the progress text. An empty result makes refresh() hide the status line.
        draft().pylonStatus = status;
    }

    // These lists only point at widgets for showing and hiding; they do not own them. A row that
    // belongs to one mode must be added to its list, or it stays visible in both.
    QList<QWidget *> m_relayRows;
    QList<QWidget *> m_apiRows;
    QWidget *m_status = nullptr;
};

}  // namespace

SettingsSection *pylonSection(SettingsContext &context)
{
    return new PylonSection(context);
}

}  // namespace ui

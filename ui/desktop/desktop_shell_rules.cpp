/*
 * Works out the texts and small decisions of the desktop shell and delays the saving of a days
 * choice. Most functions turn plain values into translated text or an enum and keep no state; the
 * widgets call them and show the result. The exception is the debouncer: choose() records the
 * number and restarts a one-shot timer, whose shot runs apply(), which saves first and refreshes
 * afterwards. Qt's timer sits behind the OneShot interface and is handed in from outside.
 */
#include "ui/desktop/desktop_shell_rules_p.h"

#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "app/system/program_info.h"
#include "platform/lifetime_guard.h"
#include "ui/common/day_choices.h"
#include "ui/common/screen_operation.h"
#include "ui/common/short_texts.h"
#include "ui/common/tooltips.h"

#include <QFileInfo>
#include <QTimer>

namespace ui {

// A given tip is a Greek source text and is translated here. The label leads only in the collapsed
// sidebar, where the row shows just its sign: "Ρυθμίσεις: " and the sentence, but the sentence
// alone when open. Without any sentence the result is empty, even when collapsed.
QString navTooltip(const QString &greekLabel, const QString &shownLabel, const std::optional<QString> &tip, bool open)
{
    const std::optional<QString> sentence = tip ? std::optional(app::i18n::tr(*tip)) : helpSentence(greekLabel);
    if (!sentence)
        return {};
    if (open)
        return *sentence;
    return shownLabel + QStringLiteral(": ") + *sentence;
}

BadgeSpot badgeSpot(int count, bool open)
{
    if (count <= 0)
        return BadgeSpot::none;
    return open ? BadgeSpot::rowEnd : BadgeSpot::onIcon;
}

QString pinTooltip(bool pinned)
{
    return app::i18n::tr(pinned ? QStringLiteral("Να ανοίγει μόνο με το ποντίκι")
                                : QStringLiteral("Να μένει μόνιμα ανοιχτό"));
}

QString sidebarSubtitle(const QString &companyName)
{
    return companyName.isEmpty() ? app::i18n::tr(QStringLiteral("Παραγγελίες από email")) : companyName;
}

QString versionLine(bool open)
{
    return open ? QStringLiteral("Brevanto ") + app::programVersion() : app::programVersion();
}

// Parts that do not apply are left out together with their separator: without a refresh and with
// newCount 0, the source stands alone. Demo mode replaces the source label. A count of 1 takes the
// singular, "1 νέο".
QString topSubtitle(bool demo, const QString &sourceLabel, const std::optional<QDateTime> &lastRefresh, int newCount)
{
    QStringList parts{demo ? app::i18n::tr(QStringLiteral("Παρουσίαση · demo δεδομένα")) : sourceLabel};
    if (lastRefresh)
        parts.append(app::i18n::trf(QStringLiteral("ανανέωση {0}"), hhmm(*lastRefresh)));
    if (newCount > 0)
        parts.append(QString::number(newCount) + QLatin1Char(' ')
                     + app::i18n::tr(newCount == 1 ? QStringLiteral("νέο") : QStringLiteral("νέα")));
    return parts.join(QStringLiteral(" · "));
}

QString daysLabel(int days)
{
    return QString::number(days) + QLatin1Char(' ')
           + app::i18n::tr(days == 1 ? QStringLiteral("ημέρα") : QStringLiteral("ημέρες"));
}

// If current is not among the offered choices, no entry is marked.
QList<DayChoice> dayMenu(int current)
{
    QList<DayChoice> menu;
    for (const int days : dayChoices)
        menu.append({days, daysLabel(days), days == current});
    return menu;
}

namespace {

class QtOneShot final : public OneShot {
public:
    QtOneShot() { m_timer.setSingleShot(true); }
    void start(std::chrono::milliseconds after, std::function<void()> shot) override
    {
        // Drops the previous shot's connection. Without this, each start would add one more, and a
        // single timeout would run all the earlier shots too.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(shot));
        m_timer.start(after);
    }
    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

}  // namespace

std::unique_ptr<OneShot> qtOneShot()
{
    return std::make_unique<QtOneShot>();
}

DaysDebouncer::DaysDebouncer(std::unique_ptr<OneShot> timer, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_timer(std::move(timer))
    , m_hooks(std::move(hooks))
{}

DaysDebouncer::~DaysDebouncer()
{
    // The shot captures this, so it must not fire once destruction has begun. A choice still
    // waiting is lost.
    m_timer->cancel();
}

void DaysDebouncer::choose(int days)
{
    // Set before the signal, because listeners read it through pending(). Each call restarts the
    // 600 ms: 7 chosen at 0 ms and 14 at 400 ms lead to one apply(14) at 1000 ms.
    m_pending = days;
    emit chosen();
    m_timer->start(daysDebounce, [this] { apply(*m_pending); });
}

QCoro::Task<> DaysDebouncer::apply(int days)
{
    const platform::Guard guard(this);
    // Copied into the coroutine's frame, so the refreshes below can go on without the debouncer.
    // The save is awaited through the guard, because the lines after it use a member.
    const Hooks hooks = m_hooks;
    auto saving = runOnScreen(
        this, [hooks, days] { return hooks.save(days); },
        [this, hooks](const base::UserError &error) {
            m_pending.reset();
            hooks.failed(app::i18n::trf(QStringLiteral("Δεν αποθηκεύτηκαν οι ημέρες: {0}"), app::shownMessage(error)));
        });
    const bool saved = co_await guard(std::move(saving));
    if (!saved)
        co_return;
    // A newer choice made during the save stays pending: if 7 was being saved and 14 is chosen
    // meanwhile, 14 does not equal 7 and waits for its own shot.
    if (m_pending == days)
        m_pending.reset();
    // The refreshes are the state's: they run on once the debouncer has gone.
    if (hooks.refreshRunning()) {
        QCoro::Task<> running = hooks.refresh();
        co_await std::move(running);
    }
    // Starts after the earlier refresh has ended and after the save, so it lists the new number of
    // days.
    QCoro::Task<> refreshing = hooks.refresh();
    co_await std::move(refreshing);
}

QStringList contactLines()
{
    const QString address = app::supportEmail();
    if (address.isEmpty())
        return {};
    return {QStringLiteral("✉  ") + address};
}

// The blank line is added only with contacts, so the text never ends in an empty line when
// contactLines() had no address.
QStringList aboutLines(const std::optional<QString> &accountEmail, const QStringList &contacts)
{
    QStringList lines{app::i18n::trf(QStringLiteral("Brevanto {0} (έκδοση Windows)"), app::programVersion())};
    if (accountEmail)
        lines.append(app::i18n::trf(QStringLiteral("Λογαριασμός Kolvex: {0}"), *accountEmail));
    if (!contacts.isEmpty()) {
        lines.append(QString());
        lines.append(contacts);
    }
    return lines;
}

QString remoteHelpIdLine(const std::optional<QString> &accountEmail)
{
    if (!accountEmail)
        return QStringLiteral("Brevanto ") + app::programVersion();
    return app::i18n::trf(QStringLiteral("Brevanto {0}  ·  Λογαριασμός Kolvex {1}"), app::programVersion(),
                          *accountEmail);
}

// Two outcomes are told apart: a mail prepared in Outlook, or a file to send by hand, of which
// only the name is shown, without its folder. Either text is then placed into a common closing
// frame.
QString reportMessage(const app::ReportOutcome &outcome)
{
    const QString done =
        outcome.mail == QStringLiteral("outlook")
            ? app::i18n::tr(QStringLiteral(
                "Ετοιμάστηκε email προς τον προμηθευτή με την αναφορά συνημμένη. Ελέγξτε το και πατήστε «Αποστολή»."))
            : app::i18n::trf(
                QStringLiteral(
                    "Η αναφορά αποθηκεύτηκε στην Επιφάνεια εργασίας ({0}).\nΣτείλτε τη στον προμηθευτή σας."),
                QFileInfo(outcome.zipPath).fileName());
    return app::i18n::trf(QStringLiteral("{0}\n\nΔεν περιέχει κωδικούς πρόσβασης ή κλειδιά."), done);
}

}  // namespace ui

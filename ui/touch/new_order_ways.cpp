/*
 * Lists the ways to start an order and runs the chosen one. run() hands the way to step(), which
 * calls a hook directly or one of the store functions; these fetch the input through hooks,
 * prepare it and store it. What comes back is the id of the new order, which run() opens, or none
 * when there is nothing to open. A UserError thrown on the way ends as a snack message in run().
 */
#include "ui/touch/new_order_ways_p.h"

#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "base/user_error.h"
#include "platform/lifetime_guard.h"

#include <QFile>

namespace ui {

// The order here is the order of the rows on the sheet. The desktop gets five entries, with the
// scanner; other devices get seven, with camera, gallery and voice in its place.
QList<SheetEntry> sheetEntries(bool isDesktop)
{
    using app::i18n::tr;
    const QString written = tr(QStringLiteral("Χειρόγραφη ή τυπωμένη παραγγελία"));
    QList<SheetEntry> entries{
        {OrderWay::handOff, tr(QStringLiteral("Από Vistrel")), {}},
        {OrderWay::repeat, tr(QStringLiteral("Ξανά την προηγούμενη")),
         tr(QStringLiteral("Ίδια είδη με την τελευταία παραγγελία του πελάτη"))},
    };
    if (isDesktop) {
        entries.append({OrderWay::scanner, tr(QStringLiteral("Από σαρωτή")), written});
    } else {
        entries.append({OrderWay::camera, tr(QStringLiteral("Φωτογραφία με την κάμερα")), written});
        entries.append({OrderWay::gallery, tr(QStringLiteral("Φωτογραφία από τη συλλογή")), {}});
        entries.append({OrderWay::voice, tr(QStringLiteral("Φωνητική παραγγελία")),
                        tr(QStringLiteral("Πείτε τα είδη και γράφονται μόνα τους"))});
    }
    entries.append({OrderWay::file, tr(QStringLiteral("Σαρωμένο PDF ή εικόνα από αρχείο")), {}});
    entries.append({OrderWay::paste, tr(QStringLiteral("Επικόλληση κειμένου")),
                    tr(QStringLiteral("Μήνυμα που αντιγράψατε από Viber, WhatsApp, SMS…"))});
    return entries;
}

QString shareHint()
{
    return app::i18n::tr(QStringLiteral("Μπορείτε και από το Viber/WhatsApp: πατήστε παρατεταμένα το μήνυμα ή τη "
                                        "φωτογραφία → Κοινοποίηση → Brevanto."));
}

namespace {

// Both cases, for choosers that compare names exactly.
QString patterns(const QStringList &extensions)
{
    // For pdf and jpg the result is " (*.pdf *.jpg *.PDF *.JPG)", the form in which Qt's file
    // dialogs expect the patterns after a filter's title.
    QStringList globs;
    for (const QString &extension : extensions)
        globs << QStringLiteral("*.") + extension;
    for (const QString &extension : extensions)
        globs << QStringLiteral("*.") + extension.toUpper();
    return QStringLiteral(" (") + globs.join(u' ') + u')';
}

}  // namespace

QString scanFileFilter()
{
    // Only the title is translated; the patterns are added after it, so a translation cannot
    // change which files are offered.
    return app::i18n::tr(QStringLiteral("PDF ή εικόνα"))
           + patterns({QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                       QStringLiteral("webp"), QStringLiteral("heic")});
}

QString imageFileFilter()
{
    return app::i18n::tr(QStringLiteral("Φωτογραφίες"))
           + patterns({QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                       QStringLiteral("heic")});
}

NewOrderWays::NewOrderWays(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{}

// Not a mere query: when photo reading is off it also shows the explanation, so callers just stop
// on false without a message of their own.
bool NewOrderWays::aiReady()
{
    if (m_hooks.aiReading())
        return true;
    m_hooks.explainAiReading();
    return false;
}

QCoro::Task<> NewOrderWays::run(OrderWay way)
{
    // The copy lives in the coroutine's frame, so the message and the opening after the wait do
    // not reach through this object.
    const Hooks hooks = m_hooks;
    auto stepping = m_operation.run([this, way] { return step(way); },
                                    [hooks](const base::UserError &error) { hooks.snack(app::shownMessage(error)); });
    // The outer optional is empty when the operation gave no result, as after an error; the inner
    // one when the way ended without an order, as after a cancelled picker.
    const std::optional<std::optional<QString>> id = co_await std::move(stepping);
    if (id && *id)
        hooks.open(**id);
}

// Not a coroutine itself: it picks the task and returns it for run() to await, so the readiness
// checks happen during the call.
QCoro::Task<std::optional<QString>> NewOrderWays::step(OrderWay way)
{
    switch (way) {
    case OrderWay::handOff:
        return m_hooks.handOff();
    case OrderWay::repeat:
        return m_hooks.repeat();
    case OrderWay::scanner:
        // The break leads to the empty task at the end, which counts as nothing to open.
        if (!aiReady())
            break;
        return m_hooks.scanner();
    case OrderWay::camera:
    case OrderWay::gallery:
        if (!aiReady())
            break;
        return storePhoto(way == OrderWay::camera);
    case OrderWay::voice:
        return storeVoice();
    // Not checked for photo reading here, because a PDF does not need it; storeFile() asks once it
    // knows the kind of file.
    case OrderWay::file:
        return storeFile();
    case OrderWay::paste:
        return storeClipboard();
    }
    // The closure is gone when this statement ends, while its task lives on with the caller. It
    // must therefore capture nothing.
    return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
}

QCoro::Task<std::optional<QString>> NewOrderWays::storePhoto(bool camera)
{
    // The steps after each wait belong to this object, so both waits go through the guard. The
    // hooks are copied for the same reason as in run().
    const platform::Guard guard(this);
    const Hooks hooks = m_hooks;
    QCoro::Task<std::optional<QByteArray>> picking = hooks.pickImage(camera);
    std::optional<QByteArray> photo = co_await guard(std::move(picking));
    if (!photo)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> storing = storeShrunk(std::move(*photo));
    std::optional<QString> id = co_await guard(std::move(storing));
    co_return id;
}

// The common end for photos and for image files: shrink first, then store the smaller bytes.
QCoro::Task<std::optional<QString>> NewOrderWays::storeShrunk(QByteArray photo)
{
    const platform::Guard guard(this);
    const Hooks hooks = m_hooks;
    QCoro::Task<QByteArray> shrinking = hooks.shrink(std::move(photo));
    QByteArray shrunk = co_await guard(std::move(shrinking));
    // The flag says whether the bytes are a PDF; here they are an image.
    QCoro::Task<QString> storing = hooks.addScan(std::move(shrunk), false);
    QString id = co_await guard(std::move(storing));
    co_return id;
}

QCoro::Task<std::optional<QString>> NewOrderWays::storeFile()
{
    const platform::Guard guard(this);
    const Hooks hooks = m_hooks;
    QCoro::Task<std::optional<QString>> picking = hooks.pickFile();
    const std::optional<QString> path = co_await guard(std::move(picking));
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    // The error passes up to run(), which shows it as a snack message with the file's name in
    // place of {0}.
    if (!file.open(QIODevice::ReadOnly))
        throw base::UserError(QStringLiteral("Δεν διαβάζεται το αρχείο {0}."), {file.fileName()});
    QByteArray bytes = file.readAll();
    // A PDF is stored as it is: whether it needs reading is decided when it opens.
    if (path->toLower().endsWith(QStringLiteral(".pdf"))) {
        // The ending is compared in lower case, so scan.PDF comes here as well as scan.pdf. Such a
        // file is neither shrunk nor held back when photo reading is off.
        QCoro::Task<QString> storing = hooks.addScan(std::move(bytes), true);
        QString id = co_await guard(std::move(storing));
        co_return id;
    }
    // Only now is it known that the file is taken as an image, which needs photo reading. If that
    // is off, the bytes read are dropped and nothing is stored.
    if (!aiReady())
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> storing = storeShrunk(std::move(bytes));
    std::optional<QString> id = co_await guard(std::move(storing));
    co_return id;
}

QCoro::Task<std::optional<QString>> NewOrderWays::storeVoice()
{
    const platform::Guard guard(this);
    const Hooks hooks = m_hooks;
    QCoro::Task<std::optional<VoiceDictation>> dictating = hooks.dictate();
    const std::optional<VoiceDictation> dictation = co_await guard(std::move(dictating));
    // A dictation without lines is treated like a cancelled one, so no empty order is stored.
    if (!dictation || dictation->lines.isEmpty())
        co_return std::nullopt;
    QCoro::Task<QString> storing = hooks.addVoice(dictation->customer, dictation->lines);
    QString id = co_await guard(std::move(storing));
    co_return id;
}

QCoro::Task<std::optional<QString>> NewOrderWays::storeClipboard()
{
    // Unlike the other store functions this one has no guard: after its wait it uses only the id,
    // nothing of this object.
    const Hooks hooks = m_hooks;
    const QString text = hooks.clipboardText();
    // Trimming serves the test alone: a text of spaces and line breaks counts as empty, but any
    // other is stored just as it was copied.
    if (text.trimmed().isEmpty()) {
        // Said here because a result of none makes run() end silently, and the tap would seem to
        // do nothing.
        hooks.snack(app::i18n::tr(QStringLiteral("Το πρόχειρο είναι άδειο. Αντιγράψτε πρώτα το μήνυμα.")));
        co_return std::nullopt;
    }
    QCoro::Task<QString> storing = hooks.addText(text);
    QString id = co_await std::move(storing);
    co_return id;
}

}  // namespace ui

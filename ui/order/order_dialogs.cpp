/*
 * Builds the order page's dialogs and returns them without opening them; the caller opens one and
 * waits for its answer. The plain questions come from questionDialog, while the date picker and
 * the unsent edits question put their own buttons on a WindowDialog. Dialogs with an input copy
 * its value through the caller's pointer when answered is emitted, so the target must live at
 * least until then.
 */
#include "ui/order/order_dialogs.h"

#include "app/storage/translation.h"
#include "ui/common/painted_icon_p.h"
#include "ui/common/theme.h"
#include "ui/common/theme_p.h"
#include "ui/order/order_page_rules.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPolygonF>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int checkDialogWidth = 520;
constexpr int productsFieldWidth = 560;

// Qt's calendar paints weekends a pure red, harsh on the dark theme, and its
// month arrows as stock pictures of another look: both take the theme's colours.
void themeCalendar(QCalendarWidget &calendar)
{
    // Starts from Saturday's current format and replaces only the foreground, so its other
    // properties are kept; Sunday then gets the same format.
    QTextCharFormat weekend = calendar.weekdayTextFormat(Qt::Saturday);
    weekend.setForeground(QColor::fromRgba(colorScheme(brightnessOf(calendar.palette())).error));
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        calendar.setWeekdayTextFormat(day, weekend);
    // The arrows lie on the calendar's navigation bar, which Qt fills with the highlight colour,
    // so they take the text colour that goes with it.
    const QColor onBar = calendar.palette().color(QPalette::HighlightedText);
    // These are the object names Qt gives the calendar's inner buttons, which are no part of its
    // public interface. A button that is not found is skipped and the calendar still works.
    const std::pair<const char *, bool> arrows[] = {{"qt_calendar_prevmonth", false}, {"qt_calendar_nextmonth", true}};
    for (const auto &[name, forward] : arrows) {
        auto *button = calendar.findChild<QToolButton *>(QLatin1String(name));
        if (!button)
            continue;
        button->setIcon(paintedIcon(16, onBar, [forward](QPainter &painter) {
            // In the 16 by 16 icon the forward arrow runs (6,3), (11,8), (6,13) and the backward
            // one (10,3), (5,8), (10,13): the same stroke mirrored, with its tip at mid-height.
            const qreal tip = forward ? 11 : 5;
            const qreal back = forward ? 6 : 10;
            painter.drawPolyline(QPolygonF{{back, 3}, {tip, 8}, {back, 13}});
        }));
    }
}

}  // namespace

// The first label is the left button and the second the filled one, so going on with the order
// takes the answer 1 and going back to look at it gives 0.
WindowDialog *checkDialog(QWidget *context, const QString &title, const QString &text)
{
    WindowDialog *dialog = questionDialog(context, QStringLiteral("checkDialog"), title, text,
                                          QStringLiteral("Έλεγχος"), QStringLiteral("Συνέχεια"));
    dialog->setCardWidth(checkDialogWidth);
    return dialog;
}

WindowDialog *duplicateDialog(QWidget *context, const QString &text)
{
    WindowDialog *dialog = questionDialog(context, QStringLiteral("duplicateDialog"),
                                          app::i18n::tr(QStringLiteral("Μοιάζει με παραγγελία που έχει σταλεί")), text,
                                          QStringLiteral("Άκυρο"), QStringLiteral("Αποστολή κι έτσι"));
    // The attention icon sets this apart from the ordinary check question, which has the same
    // width.
    dialog->setTitleIcon(appColors(*dialog).attention);
    dialog->setCardWidth(checkDialogWidth);
    return dialog;
}

WindowDialog *deleteScanDialog(QWidget *context)
{
    return questionDialog(context, QStringLiteral("deleteScanDialog"), app::i18n::tr(QStringLiteral("Διαγραφή")),
                          app::i18n::tr(QStringLiteral("Να σβηστεί αυτή η φωτογραφία/μήνυμα από την εφαρμογή;\n\nΟι "
                                                       "διορθώσεις που έχει μάθει η εφαρμογή δεν χάνονται.")),
                          QStringLiteral("Άκυρο"), QStringLiteral("Διαγραφή"));
}

// Built by hand because the values are the other way round from the question dialogs: here the
// filled button answers no. A caller must compare with dialogYes and not take the filled button
// for consent.
WindowDialog *unsentEditsDialog(QWidget *context, const QString &text)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("unsentEditsDialog"));
    dialog->setTitle(app::i18n::tr(QStringLiteral("Αλλαγές που δεν έχουν σταλεί")));
    dialog->setText(text);
    dialog->setCardWidth(checkDialogWidth);
    dialog->addButton(QStringLiteral("Κλείσιμο χωρίς αποστολή"), dialogYes);
    dialog->addButton(QStringLiteral("Πίσω στις παραγγελίες"), dialogNo, true);
    return dialog;
}

WindowDialog *taxNumberDialog(QWidget *context, const QString &customerName, QString *text)
{
    WindowDialog *dialog =
        questionDialog(context, QStringLiteral("taxNumberDialog"), app::i18n::tr(QStringLiteral("ΑΦΜ πελάτη")),
                       QString(), QStringLiteral("Άκυρο"), QStringLiteral("OK"));
    auto *content = new QWidget(dialog->card());
    auto *label = new QLabel(app::i18n::tr(QStringLiteral("ΑΦΜ")), content);
    auto *field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("taxNumberField"));
    // Only a hint for on-screen keyboards; it does not restrict what is typed or pasted. The text
    // is therefore handed over raw, and taxNumberOf picks out the digits.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *hint = new QLabel(content);
    hint->setObjectName(QStringLiteral("taxNumberHint"));
    // The hint contains the customer's name, which must not be read as markup.
    hint->setTextFormat(Qt::PlainText);
    hint->setProperty("tone", QStringLiteral("outline"));
    hint->setWordWrap(true);
    hint->setText(app::i18n::trf(QStringLiteral("Το Pylon βρίσκει τον πελάτη «{0}» από το ΑΦΜ"), customerName));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(hint);
    dialog->setContent(content);
    dialog->setInitialFocus(field);
    // Return in the field does the same as the OK button, so the number can be entered without the
    // mouse.
    QObject::connect(field, &QLineEdit::returnPressed, dialog, [dialog] { dialog->answer(dialogYes); });
    // Copies the field whichever button was pressed, so *text alone does not tell whether the
    // clerk agreed; the caller has to look at the answer too.
    QObject::connect(dialog, &WindowDialog::answered, dialog, [field, text] { *text = field->text(); });
    return dialog;
}

WindowDialog *productsDialog(QWidget *context, QString *text)
{
    WindowDialog *dialog =
        questionDialog(context, QStringLiteral("productsDialog"), app::i18n::tr(QStringLiteral("Γράψε τα προϊόντα")),
                       QString(), QStringLiteral("Ακύρωση"), QStringLiteral("Αντιστοίχιση με κατάλογο"));
    auto *field = new QPlainTextEdit(dialog->card());
    field->setObjectName(QStringLiteral("productsField"));
    field->setPlaceholderText(
        app::i18n::tr(QStringLiteral("Ένα προϊόν ανά γραμμή, με ποσότητα.\nπ.χ. 2 κιβώτια νερό 500ml")));
    // The height follows the font: with a line spacing of 18 pixels the field may be 122 to 212
    // pixels high, for about five to ten lines. Longer text scrolls.
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(5 * line + 32);
    field->setMaximumHeight(10 * line + 32);
    dialog->setContent(field);
    dialog->setContentWidth(productsFieldWidth);
    dialog->setInitialFocus(field);
    // There is no Return shortcut as in the tax number dialog, because Return starts the next
    // product line here.
    QObject::connect(dialog, &WindowDialog::answered, dialog, [field, text] { *text = field->toPlainText(); });
    return dialog;
}

WindowDialog *deliveryDialog(QWidget *context, const DeliveryPicker &setup, QDate *picked)
{
    // The title goes on in Greek because dateDialog translates it; translating it here as well
    // would look up an already translated text.
    return dateDialog(context, QStringLiteral("Ημερομηνία παράδοσης"), setup, picked);
}

WindowDialog *dateDialog(QWidget *context, const QString &greekTitle, const DeliveryPicker &setup, QDate *picked)
{
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("deliveryPicker"));
    dialog->setTitle(app::i18n::tr(greekTitle));
    auto *calendar = new QCalendarWidget(dialog->card());
    calendar->setObjectName(QStringLiteral("deliveryCalendar"));
    // The calendar keeps its selection inside this range, so an initial date before first or after
    // last ends up at the nearer end.
    calendar->setDateRange(setup.first, setup.last);
    calendar->setSelectedDate(setup.initial);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    themeCalendar(*calendar);
    dialog->setContent(calendar);
    dialog->setCardWidth(400);
    dialog->setInitialFocus(calendar);
    dialog->addButton(setup.cancelLabel, dialogNo);
    dialog->addButton(QStringLiteral("OK"), dialogYes, true);
    // Activating a day, by double click or Enter, both selects and confirms it, as OK would.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog] { dialog->answer(dialogYes); });
    // Reads the selection at the moment of the answer, so moving through the days beforehand
    // leaves *picked alone.
    QObject::connect(dialog, &WindowDialog::answered, dialog,
                     [calendar, picked] { *picked = calendar->selectedDate(); });
    return dialog;
}

}  // namespace ui

/*
 * Shows a dictation in progress and lets the clerk correct it: customer field, numbered lines, the
 * phrase being heard, errors, and a bottom bar with the microphone and the finish button. The page
 * owns a VoiceController and keeps no dictation state beyond a copy of the lines last drawn. Taps
 * and typing go to the controller, whose onChange runs refresh() to bring the widgets in line with
 * it, and whose onFinished ends the page with the result. relabel() sets the translated texts and
 * the coloured icons, and refresh() has to follow it. open() pushes the page and waits for its
 * answer.
 */
#include "ui/touch/voice_order_page.h"

#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/clear_layout_p.h"
#include "ui/common/mail_badges_p.h"
#include "ui/common/painted_icon_p.h"
#include "ui/common/plain_label.h"
#include "ui/common/report_widgets_p.h"
#include "ui/common/snack_host.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int micSide = 64;
constexpr int badgeSide = 26;
// On a tablet the column stays as wide as reads comfortably.
constexpr int columnWidth = 720;

const ColorScheme &colorsOf(const QWidget *widget)
{
    // The scheme is looked up from the widget's current palette at each call, so painting follows
    // a change between light and dark.
    return colorScheme(brightnessOf(widget->palette()));
}

void drawStop(QPainter &painter, QRectF box)
{
    // The square is filled with the pen's colour, so the caller sets the pen first. Cutting 28%
    // from each side leaves 44% of the box: in the microphone button's box of 25.6 pixels the
    // square is about 11 wide.
    painter.setBrush(painter.pen().color());
    painter.drawRoundedRect(
        box.adjusted(box.width() * 0.28, box.height() * 0.28, -box.width() * 0.28, -box.height() * 0.28), 2, 2);
}

QIcon symbolIcon(int size, const QColor &color, AvatarSymbol symbol)
{
    return paintedIcon(size, color, [size, &color, symbol](QPainter &painter) {
        drawSymbol(painter, symbol, QRectF(0, 0, size, size), color);
    });
}

QIcon closeIcon(const QColor &color)
{
    return paintedIcon(16, color, [](QPainter &painter) {
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

QIcon soundWaveIcon(const QColor &color)
{
    return paintedIcon(18, color, [](QPainter &painter) {
        // Five bars stand 3 units apart, at x = 3, 6, 9, 12 and 15, each centred on y = 9. The
        // tallest runs from 2 to 16, which keeps it inside the 18 pixel icon.
        const qreal heights[] = {4, 9, 14, 9, 4};
        for (int bar = 0; bar < 5; ++bar) {
            const qreal x = 3 + bar * 3;
            painter.drawLine(QPointF(x, 9 - heights[bar] / 2), QPointF(x, 9 + heights[bar] / 2));
        }
    });
}

QIcon shopIcon(const QColor &color)
{
    return paintedIcon(18, color, [](QPainter &painter) {
        // The awning repeats its first point to close the outline, since drawPolyline() does not
        // join the ends. The walls, the floor and the door all end at y = 15.
        const QPointF awning[] = {{2.5, 7}, {4, 3}, {14, 3}, {15.5, 7}, {2.5, 7}};
        painter.drawPolyline(awning, 5);
        painter.drawLine(QPointF(3.5, 7), QPointF(3.5, 15));
        painter.drawLine(QPointF(14.5, 7), QPointF(14.5, 15));
        painter.drawLine(QPointF(2.5, 15), QPointF(15.5, 15));
        painter.drawRect(QRectF(7, 10, 4, 5));
    });
}

// The position of a line in a small round badge.
class NumberBadge final : public QWidget {
public:
    // The number is fixed for the life of the badge. When a line is removed, showLines() builds
    // new badges, which is how the lines after it get their new positions.
    NumberBadge(int number, QWidget *parent) : QWidget(parent), m_number(number) { setFixedSize(badgeSide, badgeSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &colors = colorsOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(colors.primaryContainer));
        painter.drawEllipse(rect());
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(colors.onSurface));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// One dictated line; a tap opens its editor.
class LineRow final : public QFrame {
public:
    LineRow(std::function<void()> tapped, QWidget *parent) : QFrame(parent), m_tapped(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to fall inside the row, so pressing and then sliding off cancels the
        // tap. The delete button handles its own clicks and does not open the editor.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

}  // namespace

// Large and round: the primary colours to start, the error colours while it listens.
class MicButton final : public QAbstractButton {
public:
    explicit MicButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("voiceMic"));
        setFixedSize(micSide, micSide);
        setCursor(Qt::PointingHandCursor);
    }

    void setListening(bool listening)
    {
        m_listening = listening;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &colors = colorsOf(this);
        QColor fill = QColor::fromRgba(m_listening ? colors.error : colors.primary);
        QColor mark = QColor::fromRgba(colors.onPrimary);
        // The disabled look replaces both colours, whether or not the button is listening: a faint
        // disc with a stronger mark on it.
        if (!isEnabled()) {
            fill = QColor::fromRgba(colors.onSurface);
            fill.setAlphaF(0.12f);
            mark = QColor::fromRgba(colors.onSurface);
            mark.setAlphaF(0.38f);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        // The symbol takes the middle 40% of the button, 25.6 of its 64 pixels, with 30% free on
        // each side.
        const QRectF box(width() * 0.3, height() * 0.3, width() * 0.4, height() * 0.4);
        if (m_listening) {
            // drawStop() takes its fill from the pen, which was switched off for the disc, so it
            // has to be set again here.
            painter.setPen(mark);
            drawStop(painter, box);
        } else {
            drawSymbol(painter, AvatarSymbol::microphone, box, mark);
        }
    }

private:
    bool m_listening = false;
};

VoiceOrderPage::VoiceOrderPage(services::SpeechRecognition *speech, QWidget *parent)
    : ResultPage(parent)
    , m_controller(speech, [this](std::chrono::milliseconds delay, std::function<void()> call) {
        // The page is the timer's context object, so Qt drops a pending call when the page is
        // destroyed.
        QTimer::singleShot(delay, this, std::move(call));
    })
{
    setObjectName(QStringLiteral("voiceOrderPage"));
    setProperty("background", QStringLiteral("surface"));
    // Qt does not paint a style sheet background on a QWidget subclass by itself; this attribute
    // asks for it.
    setAttribute(Qt::WA_StyledBackground);

    const ReportBar bar = reportBar(this, QStringLiteral("voice"));
    m_back = bar.back;
    m_title = bar.title;

    QVBoxLayout *column = nullptr;
    auto *scroll = static_cast<QScrollArea *>(scrollingColumn(this, QStringLiteral("voiceScroll"), &column));
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_customerLabel = mutedLabel(this, QStringLiteral("voiceCustomerLabel"), true);
    m_customer = new QLineEdit(this);
    m_customer->setObjectName(QStringLiteral("voiceCustomer"));
    m_customerIcon = m_customer->addAction(QIcon(), QLineEdit::LeadingPosition);
    // textEdited reports only what the user types, not setText(), so the text that refresh()
    // writes into the field is not sent back to the controller.
    connect(m_customer, &QLineEdit::textEdited, this, [this](const QString &text) { m_controller.setCustomer(text); });
    m_help = mutedLabel(this, QStringLiteral("voiceHelp"), true);
    m_help->setWordWrap(true);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(8);
    m_partialRow = new QWidget(this);
    m_partialRow->setObjectName(QStringLiteral("voicePartialRow"));
    m_partialIcon = new QLabel(m_partialRow);
    m_partial = mutedLabel(m_partialRow, QStringLiteral("voicePartial"));
    m_partial->setWordWrap(true);
    m_partial->setStyleSheet(QStringLiteral("font-style: italic;"));
    auto *partialLayout = new QHBoxLayout(m_partialRow);
    partialLayout->setContentsMargins(12, 4, 12, 4);
    partialLayout->setSpacing(12);
    partialLayout->addWidget(m_partialIcon, 0, Qt::AlignTop);
    partialLayout->addWidget(m_partial, 1);
    m_error = plainLabel(this, QStringLiteral("voiceError"));
    m_error->setProperty("tone", QStringLiteral("error"));
    m_error->setWordWrap(true);

    auto *customerBox = new QVBoxLayout;
    customerBox->setSpacing(4);
    customerBox->addWidget(m_customerLabel);
    customerBox->addWidget(m_customer);
    column->addLayout(customerBox);
    column->addWidget(m_help);
    column->addLayout(m_lines);
    column->addWidget(m_partialRow);
    column->addWidget(m_error);
    column->addStretch(1);
    // The limit works together with the scroll area's alignment above: on a wider screen the
    // column stops growing and is centred instead of sticking to the left.
    column->parentWidget()->setMaximumWidth(columnWidth);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("voiceBottomBar"));
    bottom->setProperty("bar", QStringLiteral("tinted"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    m_mic = new MicButton(bottom);
    connect(m_mic, &QAbstractButton::clicked, this, [this] { m_controller.toggle(); });
    m_status = plainLabel(bottom, QStringLiteral("voiceStatus"));
    m_status->setWordWrap(true);
    m_finish = new QPushButton(bottom);
    m_finish->setObjectName(QStringLiteral("voiceFinish"));
    m_finish->setProperty("filled", true);
    connect(m_finish, &QPushButton::clicked, this, [this] { m_controller.finish(); });
    // The bar's controls line up with the column above them.
    auto *controls = new QWidget(bottom);
    controls->setMaximumWidth(columnWidth);
    auto *controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(20, 12, 20, 12);
    controlsLayout->setSpacing(16);
    controlsLayout->addWidget(m_mic);
    controlsLayout->addWidget(m_status, 1);
    controlsLayout->addWidget(m_finish);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    bottomLayout->addStretch(1);
    // The large stretch gives the controls nearly the whole width until they reach their maximum,
    // and the two side stretches share the rest. On a bar 1000 pixels wide the controls take 720
    // and each side gets 140.
    bottomLayout->addWidget(controls, 1000);
    bottomLayout->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.bar);
    layout->addWidget(scroll, 1);
    layout->addWidget(bottom);

    // relabel() alone would leave the line rows with tooltips in the old language; refresh()
    // rebuilds them.
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, [this] {
        relabel();
        refresh();
    });
    // Both callbacks are set before start(), which may report a change before its first wait.
    m_controller.onChange = [this] { refresh(); };
    m_controller.onFinished = [this](VoiceDictation dictation) { finish(std::move(dictation)); };
    relabel();
    refresh();
    // This comes last because a QCoro task begins running as soon as it is called. Without a
    // recogniser, start() calls onChange at once, and refresh() then needs every widget to exist.
    platform::runInBackground(m_controller.start());
}

QCoro::Task<std::optional<VoiceDictation>> VoiceOrderPage::open(QWidget *context)
{
    PageStack *stack = PageStack::of(context);
    // Without a page stack around the context there is nowhere to show the page, and the caller
    // gets an empty result.
    if (!stack)
        co_return std::nullopt;
    // Without a speech recognition slot the page still opens, with a null recogniser; the
    // controller then reports that recognition is unavailable and the microphone stays disabled.
    auto *page = new VoiceOrderPage(screenSlots().speechRecognition ? screenSlots().speechRecognition() : nullptr);
    stack->push(page);
    const Reply<VoiceDictation> reply = page->reply();
    // After this wait only the local result is used, not the page, so it does not matter here
    // whether the page still exists.
    std::optional<VoiceDictation> dictation = co_await reply;
    co_return dictation;
}

void VoiceOrderPage::changeEvent(QEvent *event)
{
    ResultPage::changeEvent(event);
    // A palette change can arrive while the constructor is still running. m_finish is the last
    // created of the widgets that relabel() and refresh() use, so once it is set the others exist
    // too.
    if (event->type() == QEvent::PaletteChange && m_finish) {
        relabel();
        m_shownLines.clear();
        refresh();
    }
}

void VoiceOrderPage::relabel()
{
    m_back->setText(QStringLiteral("‹ ") + app::i18n::tr(QStringLiteral("Πίσω")));
    m_title->setText(app::i18n::tr(QStringLiteral("Φωνητική παραγγελία")));
    m_customerLabel->setText(app::i18n::tr(QStringLiteral("Πελάτης (προαιρετικό)")));
    m_customer->setPlaceholderText(app::i18n::tr(QStringLiteral("ή πείτε «πελάτης …»")));
    m_help->setText(
        app::i18n::tr(QStringLiteral("Μιλήστε φυσικά, π.χ. «δύο κιβώτια martini bianco και ένα barzini». Για "
                                     "διόρθωση: «όχι, τρία» ή «σβήσε το τελευταίο». Στο τέλος πείτε «αυτά». "
                                     "Πατήστε μια γραμμή για αλλαγή.")));
    // The icons are painted in fixed colours and do not follow the palette, so they are made again
    // here, which is why a palette change also runs relabel().
    const ColorScheme &colors = colorsOf(this);
    m_customerIcon->setIcon(shopIcon(QColor::fromRgba(colors.onSurfaceVariant)));
    m_partialIcon->setPixmap(soundWaveIcon(QColor::fromRgba(colors.onSurfaceVariant)).pixmap(18, 18));
    m_finish->setText(app::i18n::tr(QStringLiteral("Τέλος")));
    m_finish->setIcon(symbolIcon(18, QColor::fromRgba(colors.onPrimary), AvatarSymbol::sent));
    tipped(QStringLiteral("Τέλος"), m_finish);
    // Emptying the copy makes the next refresh() see a difference and rebuild the rows with new
    // tooltips and icon colours. The rows stay on screen until then.
    m_shownLines.clear();
}

void VoiceOrderPage::refresh()
{
    // setText() moves the cursor to the end and clears the undo history, so it runs only when
    // dictation has really changed the customer. While the clerk types, the controller already
    // holds the same text.
    if (m_customer->text() != m_controller.customer())
        m_customer->setText(m_controller.customer());
    showLines();
    m_partialRow->setVisible(!m_controller.partial().isEmpty());
    m_partial->setText(m_controller.partial());
    const QString error = m_controller.errorText();
    m_error->setVisible(!error.isEmpty());
    m_error->setText(error);

    const bool listening = m_controller.listening();
    // These are the conditions under which toggle() would ignore the tap, so the button is
    // disabled for the same cases.
    m_mic->setEnabled(m_controller.available() && !m_controller.finishing());
    m_mic->setListening(listening);
    setPlainToolTip(m_mic, app::i18n::tr(listening ? QStringLiteral("Παύση") : QStringLiteral("Μιλήστε")));
    // Being unavailable is tested first; the hint to tap the microphone appears only when the
    // button can respond, or while the dictation is finishing.
    m_status->setText(app::i18n::tr(!m_controller.available() ? QStringLiteral("Η αναγνώριση φωνής δεν είναι έτοιμη")
                                    : listening ? QStringLiteral("Ακούω…")
                                                : QStringLiteral("Πατήστε το μικρόφωνο")));
    m_finish->setEnabled(m_controller.canFinish());
}

// The comparison covers ids as well as texts. A line replaced by another with the same text is
// therefore drawn again, and its row then carries the new id instead of one the controller no
// longer knows.
void VoiceOrderPage::showLines()
{
    // Partial results arrive many times a second: the rows are rebuilt only
    // when the lines themselves change.
    if (m_controller.lines() == m_shownLines)
        return;
    m_shownLines = m_controller.lines();
    clearLayout(m_lines);
    const ColorScheme &colors = colorsOf(this);
    int position = 0;
    for (const VoiceController::Line &line : m_shownLines) {
        // The handlers below run long after this loop, so they capture a copy of the id and not
        // the line. An id also stays right when other lines come or go, which a position would
        // not.
        const int id = line.id;
        auto *row = new LineRow([this, id] { platform::runInBackground(editLine(id)); }, this);
        row->setObjectName(QStringLiteral("voiceLine"));
        row->setProperty("card", true);
        auto *text = plainLabel(row, QStringLiteral("voiceLineText"));
        text->setWordWrap(true);
        text->setText(line.text);
        auto *remove = new QPushButton(row);
        remove->setObjectName(QStringLiteral("voiceLineDelete"));
        remove->setProperty("flat", true);
        remove->setIcon(closeIcon(QColor::fromRgba(colors.onSurfaceVariant)));
        setPlainToolTip(remove, app::i18n::tr(QStringLiteral("Διαγραφή")));
        connect(remove, &QPushButton::clicked, this, [this, id] { m_controller.removeLine(id); });
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 8, 6, 8);
        layout->setSpacing(12);
        layout->addWidget(new NumberBadge(++position, row));
        layout->addWidget(text, 1);
        layout->addWidget(remove);
        m_lines->addWidget(row);
    }
}

// The line is found by id twice, once to fill the field and once to store the correction, because
// recognition goes on while the dialog is open and the list may change in between.
QCoro::Task<> VoiceOrderPage::editLine(int id)
{
    const platform::Guard guard(this);
    QString initial;
    // If the id is already gone, the field starts empty.
    for (const VoiceController::Line &line : m_controller.lines())
        if (line.id == id)
            initial = line.text;
    auto *dialog = new WindowDialog(this);
    dialog->setObjectName(QStringLiteral("voiceLineEditor"));
    dialog->setTitle(app::i18n::tr(QStringLiteral("Διόρθωση γραμμής")));
    dialog->setCardWidth(360);
    auto *field = new QLineEdit(initial, dialog->card());
    field->setObjectName(QStringLiteral("voiceLineField"));
    dialog->setContent(field);
    dialog->setInitialFocus(field);
    dialog->addButton(QStringLiteral("Άκυρο"), dialogNo);
    dialog->addButton(QStringLiteral("OK"), dialogYes, true);
    auto text = std::make_shared<QString>();
    // Return in the field gives the same answer as the OK button.
    connect(field, &QLineEdit::returnPressed, dialog, [dialog] { dialog->answer(dialogYes); });
    // The text is copied at the moment of the answer, because the field belongs to the dialog and
    // may be gone once the coroutine resumes. The handler and the coroutine share the string, so
    // it lives as long as either needs it.
    connect(dialog, &WindowDialog::answered, dialog, [field, text] { *text = field->text(); });
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await guard(reply);
    // The answer is optional, and an empty one compares unequal to dialogYes, so closing the
    // dialog without an answer counts as cancelling. Confirming an empty field goes on, and the
    // controller then removes the line.
    if (answer != dialogYes)
        co_return;
    // Dictation may have changed or removed the line while the editor was open.
    if (!m_controller.editLine(id, *text))
        showSnack(this, app::i18n::tr(
                            QStringLiteral("Η γραμμή άλλαξε στο μεταξύ από την υπαγόρευση· η διόρθωση δεν έγινε.")));
}

}  // namespace ui

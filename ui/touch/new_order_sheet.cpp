/*
 * Shows the ways to start an order as rows of a bottom sheet and returns the one chosen. The
 * entries come from sheetEntries(), and a tapped row answers the dialog with its place in that
 * list. After the wait chooseOrderWay() turns the place back into a way, so the rows and the list
 * must keep the same order.
 */
#include "ui/touch/new_order_sheet.h"

#include "app/storage/translation.h"
#include "ui/common/plain_label.h"
#include "ui/common/window_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ui {

namespace {

QString signOf(OrderWay way)
{
    switch (way) {
    case OrderWay::handOff:
        return QStringLiteral("🔗");
    case OrderWay::repeat:
        return QStringLiteral("↻");
    case OrderWay::scanner:
        return QStringLiteral("🖨");
    case OrderWay::camera:
        return QStringLiteral("📷");
    case OrderWay::gallery:
        return QStringLiteral("🖼");
    case OrderWay::voice:
        return QStringLiteral("🎤");
    case OrderWay::file:
        return QStringLiteral("📄");
    case OrderWay::paste:
        return QStringLiteral("📋");
    }
    // Reached only by a value outside the listed ways; the row then has an empty sign.
    return {};
}

// One entry of the sheet: its sign, its title over its subtitle; a tap answers with it.
class SheetRow final : public QWidget {
public:
    SheetRow(const SheetEntry &entry, std::function<void()> chosen, QWidget *parent)
        : QWidget(parent)
        , m_chosen(std::move(chosen))
    {
        setObjectName(QStringLiteral("sheetEntry"));
        setCursor(Qt::PointingHandCursor);
        QLabel *sign = plainLabel(this, QStringLiteral("sheetSign"));
        sign->setText(signOf(entry.way));
        // font() gives the label's present font, so only the size changes and the family stays.
        // The changed copy has to be set again to take effect.
        QFont big = sign->font();
        big.setPixelSize(22);
        sign->setFont(big);
        // The same width for each sign, so that the titles line up from row to row.
        sign->setFixedWidth(36);
        sign->setAlignment(Qt::AlignCenter);
        QLabel *title = plainLabel(this, QStringLiteral("sheetTitle"));
        title->setText(entry.title);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(title);
        // Without a subtitle no label is made, and the title stands alone, centred beside the
        // sign.
        if (!entry.subtitle.isEmpty()) {
            QLabel *subtitle = plainLabel(this, QStringLiteral("sheetSubtitle"));
            subtitle->setText(entry.subtitle);
            subtitle->setWordWrap(true);
            subtitle->setProperty("tone", QStringLiteral("muted"));
            texts->addWidget(subtitle);
        }
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 8, 4, 8);
        layout->setSpacing(14);
        layout->addWidget(sign, 0, Qt::AlignVCenter);
        layout->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The position is in the row's own coordinates. A press that slides off the row before it
        // is released chooses nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_chosen();
    }

private:
    std::function<void()> m_chosen;
};

}  // namespace

QCoro::Task<std::optional<OrderWay>> chooseOrderWay(QWidget *context, bool isDesktop)
{
    // Lives in the coroutine's frame during the wait, so the answer is looked up in the very list
    // that the rows were made from.
    const QList<SheetEntry> entries = sheetEntries(isDesktop);
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(QStringLiteral("newOrderSheet"));
    dialog->setTitle(app::i18n::tr(QStringLiteral("Νέα παραγγελία")));
    auto *content = new QWidget(dialog);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each row captures its own index by value. The third row answers 2, which is the scanner on
    // the desktop and the camera elsewhere.
    for (int i = 0; i < entries.size(); ++i)
        layout->addWidget(new SheetRow(
            entries[i], [dialog, i] { dialog->answer(i); }, content));
    // The hint is about sharing from a phone's apps, so the desktop does not get it.
    if (!isDesktop) {
        QLabel *hint = plainLabel(content, QStringLiteral("shareHint"));
        hint->setText(shareHint());
        hint->setWordWrap(true);
        hint->setProperty("tone", QStringLiteral("outline"));
        hint->setContentsMargins(4, 10, 4, 0);
        layout->addWidget(hint);
    }
    dialog->setContent(content);
    dialog->setBottomSheet(SheetHeight::content);
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await reply;
    // No answer and a number outside the list both count as no choice. The test must come before
    // the lookup below, which needs a valid index.
    if (!answer || *answer < 0 || *answer >= entries.size())
        co_return std::nullopt;
    co_return entries[*answer].way;
}

}  // namespace ui

/*
 * Builds the widgets of settings pages and leaves their deletion to their Qt parents. cardPage
 * puts one card into the frame of settingsPageFrame, which sets a title bar over the scrolling
 * column of settingsColumn. The builders give out object names and layout; captions, helper texts,
 * switch texts and status lines are filled in afterwards by setFieldTexts, setTexts and
 * showStatus.
 */
#include "ui/common/form_field.h"

#include "app/storage/translation.h"
#include "ui/common/plain_label.h"
#include "ui/common/secret_field.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

QWidget *stackedGroup(QWidget *parent, std::initializer_list<QWidget *> parts, int spacing)
{
    auto *group = new QWidget(parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *part : parts) {
        // The parts arrive with another parent; from here the group owns them, shows and hides
        // them with itself and deletes them.
        part->setParent(group);
        // Without an alignment the column would stretch a button to its full width.
        if (qobject_cast<QPushButton *>(part))
            layout->addWidget(part, 0, Qt::AlignLeft);
        else
            layout->addWidget(part);
    }
    return group;
}

FormField formField(QWidget *parent, const QString &objectName, bool secret)
{
    QLabel *caption = plainLabel(parent, objectName + QStringLiteral("Caption"));
    caption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    QLineEdit *edit = secret ? secretField(parent, objectName) : new QLineEdit(parent);
    edit->setObjectName(objectName);
    QLabel *helper = mutedLabel(parent, objectName + QStringLiteral("Helper"), true);
    helper->setWordWrap(true);
    // An explicit hide survives the move into the group, so showing the box later does not bring
    // up an empty helper line.
    helper->hide();
    return {stackedGroup(parent, {caption, edit, helper}), caption, edit, helper};
}

// The Greek texts serve as keys and are not kept in the field, so a change of language needs
// another call. An empty helper skips the translation, clears the old text and gives its space
// back to the column.
void setFieldTexts(const FormField &field, const QString &greekCaption, const QString &greekHelper)
{
    field.caption->setText(app::i18n::tr(greekCaption));
    field.helper->setText(greekHelper.isEmpty() ? QString() : app::i18n::tr(greekHelper));
    field.helper->setVisible(!greekHelper.isEmpty());
}

namespace {

constexpr int readableWidth = 760;

}  // namespace

QWidget *settingsColumn(QWidget *page, const QString &objectName, QVBoxLayout **column)
{
    QVBoxLayout *outer = nullptr;
    // scrollingColumn hands its inner layout back through outer. The widget returned at the end is
    // this scroll area, not the content, and the caller must place it.
    QWidget *scroll = scrollingColumn(page, objectName, &outer);
    auto *content = new QWidget(scroll);
    content->setMaximumWidth(readableWidth);
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // The stretches of 1, 100 and 1 give a narrow page's content about 98% of the width. At 1000
    // pixels it stops at 760, and the two outer stretches share the rest equally, which centres
    // it.
    centred->addWidget(content, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    // Takes the spare height, so that a short page stays at the top.
    outer->addStretch(1);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(8);
    return scroll;
}

SettingsPageFrame settingsPageFrame(QWidget *page, const QString &namePrefix)
{
    page->setProperty("background", QStringLiteral("surface"));
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    page->setAttribute(Qt::WA_StyledBackground);
    const ReportBar bar = reportBar(page, namePrefix);
    QVBoxLayout *column = nullptr;
    QWidget *scroll = settingsColumn(page, namePrefix + QStringLiteral("Scroll"), &column);
    column->setSpacing(14);
    // The page must come without a layout, as Qt does not install a second one on the same widget.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.bar);
    layout->addWidget(scroll, 1);
    // The column was made directly on the content widget, so its parentWidget is the parent that
    // new pieces need.
    return {bar, column->parentWidget(), column};
}

// The title and back button returned are those of the bar, not of the card. The title's text is
// left to the caller, who adds the page's pieces to body.
CardPage cardPage(QWidget *page, const QString &namePrefix)
{
    page->setObjectName(namePrefix + QStringLiteral("Page"));
    const SettingsPageFrame frame = settingsPageFrame(page, namePrefix);
    frame.bar.back->setText(QStringLiteral("←"));
    QVBoxLayout *body = nullptr;
    QFrame *card = titledCard(frame.content, namePrefix + QStringLiteral("Card"), nullptr, &body);
    body->setSpacing(14);
    frame.column->addWidget(card);
    return {frame.bar.title, frame.bar.back, card, body};
}

// The check box has no text of its own because a QCheckBox does not wrap its label; two
// word-wrapping labels in the second grid column stand in for it.
SettingSwitch::SettingSwitch(QWidget *parent, const QString &objectName)
    : QWidget(parent)
    , m_box(new QCheckBox(this))
    , m_title(plainLabel(this, objectName + QStringLiteral("Title")))
    , m_line(plainLabel(this, objectName + QStringLiteral("Line")))
{
    m_box->setObjectName(objectName);
    // The plain indicator all but vanishes on the dark surface.
    m_box->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid palette(text); border-radius: 4px; }"
        "QCheckBox::indicator:checked { background: palette(highlight); border-color: palette(highlight); }"
        "QCheckBox::indicator:disabled { border-color: palette(mid); }"));
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_line->setWordWrap(true);
    m_line->setProperty("tone", QStringLiteral("outline"));
    m_line->setStyleSheet(QStringLiteral("font-size: 12px;"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(2);
    layout->addWidget(m_box, 0, 0, Qt::AlignTop);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_line, 1, 1);
    layout->setColumnStretch(1, 1);
    setCursor(Qt::PointingHandCursor);
}

void SettingSwitch::setTexts(const QString &title, const QString &line)
{
    m_title->setText(title);
    m_line->setText(line);
}

// Labels pass on mouse events they do not use, so a release over the title or line arrives here,
// while the box handles a hit on itself and is not switched twice. A release outside the widget
// changes nothing. click() emits clicked as well as toggled, just as a direct hit does.
void SettingSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_box->isEnabled() && rect().contains(event->position().toPoint()))
        m_box->click();
}

QProgressBar *busyBar(QWidget *parent, const QString &objectName)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    // An empty range makes Qt show a moving bar without a percentage, for work of unknown length.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

QLabel *statusLine(QWidget *parent, const QString &objectName)
{
    QLabel *line = plainLabel(parent, objectName);
    line->setWordWrap(true);
    line->hide();
    return line;
}

void showStatus(QLabel *line, const QString &text)
{
    // The first character alone decides the tone, so a later plain or empty text also clears the
    // error colour.
    const QString tone = text.startsWith(QStringLiteral("✖")) ? QStringLiteral("error") : QString();
    if (line->property("tone").toString() != tone) {
        line->setProperty("tone", tone);
        // Style sheet rules on a dynamic property are applied when a widget is polished, so a new
        // tone shows only after this pair. The comparison above spares that work while the tone
        // stays the same.
        line->style()->unpolish(line);
        line->style()->polish(line);
    }
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

}  // namespace ui

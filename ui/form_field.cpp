/*
 * Builds the widgets the settings pages are made of: captioned fields, a centred scrolling column,
 * a page with one card, a busy bar and a status line. The functions keep no state; they create
 * widgets and return pointers to them for the caller to fill. Texts come later through
 * setFieldTexts and showStatus, which can be called again whenever they change.
 */
#include "ui/form_field.h"

#include "app/translation.h"
#include "ui/plain_label.h"
#include "ui/report_widgets_p.h"
#include "ui/secret_field.h"

#include <QLabel>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

FormField formField(QWidget *parent, const QString &objectName, bool secret)
{
    auto *box = new QWidget(parent);
    QLabel *caption = plainLabel(box, objectName + QStringLiteral("Caption"));
    caption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    QLineEdit *edit = secret ? secretField(box, objectName) : new QLineEdit(box);
    edit->setObjectName(objectName);
    QLabel *helper = mutedLabel(box, objectName + QStringLiteral("Helper"), true);
    helper->setWordWrap(true);
    // A box layout gives a hidden widget no room, so a field without a helper has no gap below it.
    helper->hide();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption);
    layout->addWidget(edit);
    layout->addWidget(helper);
    return {box, caption, edit, helper};
}

void setFieldTexts(const FormField &field, const QString &greekCaption, const QString &greekHelper)
{
    field.caption->setText(app::i18n::tr(greekCaption));
    // Calling again without a helper clears and hides the earlier one. An empty text is not sent
    // through the translation.
    field.helper->setText(greekHelper.isEmpty() ? QString() : app::i18n::tr(greekHelper));
    field.helper->setVisible(!greekHelper.isEmpty());
}

namespace {

constexpr int readableWidth = 760;

}  // namespace

QWidget *settingsColumn(QWidget *page, const QString &objectName, QVBoxLayout **column)
{
    QVBoxLayout *outer = nullptr;
    QWidget *scroll = scrollingColumn(page, objectName, &outer);
    auto *content = new QWidget(scroll);
    content->setMaximumWidth(readableWidth);
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // With stretches of 1, 100 and 1 the content takes nearly the whole width until its maximum
    // stops it; then the sides share the rest. A row 1000 wide leaves about 120 on each side of
    // the 760.
    centred->addWidget(content, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    // Takes the spare height, so short content stays at the top.
    outer->addStretch(1);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(8);
    return scroll;
}

CardPage cardPage(QWidget *page, const QString &namePrefix)
{
    page->setObjectName(namePrefix + QStringLiteral("Page"));
    page->setProperty("background", QStringLiteral("surface"));
    // A QWidget subclass paints no style sheet background without this attribute.
    page->setAttribute(Qt::WA_StyledBackground);
    const ReportBar bar = reportBar(page, namePrefix);
    bar.back->setText(QStringLiteral("←"));
    QVBoxLayout *column = nullptr;
    QWidget *scroll = settingsColumn(page, namePrefix + QStringLiteral("Scroll"), &column);
    QVBoxLayout *body = nullptr;
    // The column's parent widget is the inner content widget, not the scroll area, so the card is
    // created where the column lays it out.
    QFrame *card = titledCard(column->parentWidget(), namePrefix + QStringLiteral("Card"), nullptr, &body);
    body->setSpacing(14);
    column->addWidget(card);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.bar);
    layout->addWidget(scroll, 1);
    return {bar.title, bar.back, card, body};
}

QProgressBar *busyBar(QWidget *parent, const QString &objectName)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    // An empty range makes Qt show a running bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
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
    // The leading sign alone marks an error; the same words without it show in the normal tone.
    const QString tone = text.startsWith(QStringLiteral("✖")) ? QStringLiteral("error") : QString();
    // Qt does not apply property rules of a style sheet again by itself when the property changes;
    // unpolish and polish make it do so. An unset property reads as an empty string, so a first
    // ordinary text skips this.
    if (line->property("tone").toString() != tone) {
        line->setProperty("tone", tone);
        line->style()->unpolish(line);
        line->style()->polish(line);
    }
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

}  // namespace ui

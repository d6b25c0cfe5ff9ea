/*
 * Builds the shared pieces of touch settings pages: a page frame, a switch row, tight groups, a
 * thin progress bar and status text. The frame puts a report bar above a scrolling area and hands
 * back the bar, the content widget and its column, so that a page can add its own pieces. A status
 * stays an untranslated template with its values until its text is asked for.
 */
#include "ui/touch_page_frame_p.h"

#include "app/translation.h"
#include "base/user_error.h"
#include "ui/plain_label.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {

namespace {

constexpr int columnWidth = 720;

}  // namespace

SettingsPageFrame settingsPageFrame(QWidget *page, const QString &namePrefix)
{
    page->setObjectName(namePrefix);
    page->setProperty("background", QStringLiteral("surface"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    page->setAttribute(Qt::WA_StyledBackground);
    const ReportBar bar = reportBar(page, namePrefix);
    // Filled in by scrollingColumn; the content's parent and spacing below are taken from it.
    QVBoxLayout *outer = nullptr;
    QWidget *scroll = scrollingColumn(page, namePrefix + QStringLiteral("List"), &outer);
    auto *content = new QWidget(outer->parentWidget());
    // Only an upper limit: with 1000 pixels to fill the column stops at 720, with 400 it takes the
    // 400.
    content->setMaximumWidth(columnWidth);
    // Without an alignment the column takes the width up to its most.
    outer->addWidget(content, 1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(outer->spacing());
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.bar);
    layout->addWidget(scroll, 1);
    return {bar, content, column};
}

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

void SettingSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row, after dragging off it, changes nothing. Using click() rather than
    // setting the state makes the box emit its clicked signal as for a direct press.
    if (m_box->isEnabled() && rect().contains(event->position().toPoint()))
        m_box->click();
}

QWidget *tightGroup(QWidget *parent, std::initializer_list<QWidget *> parts)
{
    auto *group = new QWidget(parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget *part : parts) {
        // The group becomes the owner, so deleting it deletes the parts. No part may be null.
        part->setParent(group);
        layout->addWidget(part);
    }
    return group;
}

QProgressBar *thinProgress(QWidget *parent, const QString &objectName)
{
    auto *progress = new QProgressBar(parent);
    progress->setObjectName(objectName);
    // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a share done.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    return progress;
}

QString PageStatus::text() const
{
    // Translation comes before filling, since the lookup needs the bare template. With an empty
    // template the mark is dropped too.
    return greek.isEmpty() ? QString() : mark + app::i18n::fillPlaceholders(app::i18n::tr(greek), values);
}

PageStatus PageStatus::failure(const std::exception &error)
{
    const base::UserError shown = base::userErrorOf(error);
    return {QStringLiteral("✖ "), shown.templateText(), shown.values()};
}

}  // namespace ui

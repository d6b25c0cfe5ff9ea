#include "ui/form_field.h"

#include "app/translation.h"
#include "ui/plain_label.h"
#include "ui/report_widgets_p.h"
#include "ui/secret_field.h"

#include <QLabel>
#include <QLineEdit>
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
    field.helper->setText(greekHelper.isEmpty() ? QString() : app::i18n::tr(greekHelper));
    field.helper->setVisible(!greekHelper.isEmpty());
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
    const QString tone = text.startsWith(QStringLiteral("✖")) ? QStringLiteral("error") : QString();
    if (line->property("tone").toString() != tone) {
        line->setProperty("tone", tone);
        line->style()->unpolish(line);
        line->style()->polish(line);
    }
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

}  // namespace ui

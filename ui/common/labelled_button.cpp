/*
 * Keeps a button's Greek label in a dynamic property, which must be set before the first relabel.
 * Later calls translate from that property, not from the text shown, so repeated language switches
 * cannot lose the original.
 */
#include "ui/common/labelled_button_p.h"

#include "app/storage/translation.h"
#include "ui/common/tooltips.h"

namespace ui {

namespace {

constexpr const char *greekLabelProperty = "greekLabel";

}  // namespace

QPushButton *labelledButton(QWidget *parent, const QString &objectName, const QString &greekLabel, bool filled)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty(greekLabelProperty, greekLabel);
    button->setProperty("filled", filled);
    relabel(button);
    return button;
}

void relabel(QPushButton *button)
{
    const QString label = button->property(greekLabelProperty).toString();
    button->setText(app::i18n::tr(label));
    tipped(label, button);
}

}  // namespace ui

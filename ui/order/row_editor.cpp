/*
 * Builds the body of the line-editor sheet and turns its closing into a result for the caller. The
 * static open makes the sheet and the editor and waits for the sheet's answer; the save and delete
 * buttons end that wait by answering with a RowEditorResult cast to int. Edits collect in
 * m_editor, except the quantity, which stays in its text field until the sheet answers. The row
 * itself is not written here: the caller gets the collected state and applies it.
 */
#include "ui/order/row_editor.h"

#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/common/touch_icons_p.h"
#include "ui/common/window_dialog.h"
#include "ui/order/item_picker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace i18n = app::i18n;

// The row is only read: its texts are copied into m_editor and m_source, so no reference to it is
// kept. The sheet is held by reference and has to outlive the editor, which is made as a child of
// the sheet's card.
RowEditor::RowEditor(std::shared_ptr<const engine::Catalog> catalog, const engine::Row &row, WindowDialog &sheet)
    : QWidget(sheet.card())
    , m_catalog(std::move(catalog))
    , m_source(row.src)
    , m_editor(rowEditorState(row))
    , m_sheet(sheet)
    , m_code(plainLabel(this, QStringLiteral("editorCode")))
    , m_name(plainLabel(this, QStringLiteral("editorName")))
    , m_qty(new QLineEdit(row.qty, this))
    , m_save(new QPushButton(this))
{
    setObjectName(QStringLiteral("rowEditor"));
    const ColorScheme &colors = colorScheme(brightnessOf(palette()));
    m_code->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(QColor::fromRgba(colors.primary).name()));
    m_name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    m_name->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_code);
    layout->addWidget(m_name);
    if (!row.src.isEmpty()) {
        QLabel *wrote = plainLabel(this, QStringLiteral("editorSource"));
        wrote->setText(i18n::trf(QStringLiteral("Ο πελάτης έγραψε: «{0}»"), row.src));
        wrote->setWordWrap(true);
        wrote->setProperty("tone", QStringLiteral("muted"));
        layout->addWidget(wrote);
    }

    m_qty->setObjectName(QStringLiteral("editorQty"));
    m_qty->setPlaceholderText(i18n::tr(QStringLiteral("Ποσότητα")));
    m_qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setPlainToolTip(m_qty, i18n::tr(QStringLiteral("Ποσότητα")));
    auto *quantityLine = new QHBoxLayout;
    quantityLine->setSpacing(10);
    quantityLine->addWidget(m_qty, 1);
    // A button group is exclusive by default, so checking one unit unchecks the other. A row with
    // neither unit starts with both unchecked and keeps its unit until one is clicked.
    auto *units = new QButtonGroup(this);
    for (const QString &unit : {engine::unitPieces, engine::unitBoxes}) {
        auto *segment = new QPushButton(i18n::tr(unit), this);
        segment->setObjectName(unit == engine::unitPieces ? QStringLiteral("unitPieces") : QStringLiteral("unitBoxes"));
        segment->setProperty("choice", true);
        segment->setCheckable(true);
        segment->setChecked(m_editor.unit == unit);
        units->addButton(segment);
        connect(segment, &QPushButton::clicked, this, [this, unit] { m_editor.unit = unit; });
        quantityLine->addWidget(segment);
    }
    layout->addLayout(quantityLine);

    auto *change = new QPushButton(touch_icons::swap(QColor::fromRgba(colors.primary)),
                                   i18n::tr(QStringLiteral("Αλλαγή είδους")), this);
    change->setObjectName(QStringLiteral("editorChangeItem"));
    tipped(QStringLiteral("Αλλαγή είδους"), change);
    connect(change, &QPushButton::clicked, this, [this] { platform::runInBackground(changeItem()); });
    layout->addWidget(change);

    auto *remove =
        new QPushButton(touch_icons::bin(QColor::fromRgba(colors.error)), i18n::tr(QStringLiteral("Διαγραφή")), this);
    remove->setObjectName(QStringLiteral("editorDelete"));
    remove->setProperty("flat", true);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                              .arg(QColor::fromRgba(colors.error).name()));
    tipped(QStringLiteral("Διαγραφή"), remove);
    connect(remove, &QPushButton::clicked, this, [this] { m_sheet.answer(int(RowEditorResult::remove)); });
    m_save->setObjectName(QStringLiteral("editorSave"));
    m_save->setProperty("filled", true);
    m_save->setIcon(touch_icons::check(QColor::fromRgba(colors.onPrimary)));
    connect(m_save, &QPushButton::clicked, this, [this] { m_sheet.answer(int(RowEditorResult::learn)); });
    auto *last = new QHBoxLayout;
    last->addWidget(remove);
    last->addStretch(1);
    last->addWidget(m_save);
    layout->addLayout(last);
    showItem();
}

// Runs at the end of construction and again after another item was chosen, when the save label
// changes from "Σωστό" to "Αποθήκευση".
void RowEditor::showItem()
{
    m_code->setText(m_editor.code);
    m_name->setText(m_editor.name);
    m_save->setText(rowEditorSaveLabel(m_editor.changed));
}

QCoro::Task<> RowEditor::changeItem()
{
    if (!m_catalog)
        co_return;
    // The lines after the wait touch members, so they may run only while this editor exists; the
    // wait therefore goes through a guard bound to it.
    const platform::Guard guard(this);
    // The picker is a page under the sheet: the sheet steps aside meanwhile.
    m_sheet.hide();
    QCoro::Task<std::optional<engine::Item>> picking = ItemPicker::open(&m_sheet, m_catalog, m_source);
    const std::optional<engine::Item> item = co_await guard(std::move(picking));
    // The sheet comes back before the result is looked at, so leaving the picker without a choice
    // also returns to the editor.
    m_sheet.show();
    m_sheet.raise();
    m_sheet.setFocus();
    if (!item)
        co_return;
    m_editor.code = item->code();
    m_editor.name = item->name();
    // Set even when the same item was picked again. It affects the save label only; applyRowEditor
    // does not read it.
    m_editor.changed = true;
    showItem();
}

QCoro::Task<std::optional<RowEditorOutcome>>
RowEditor::open(QWidget *context, std::shared_ptr<const engine::Catalog> catalog, engine::Row row)
{
    auto *sheet = new WindowDialog(context);
    sheet->setObjectName(QStringLiteral("rowEditorSheet"));
    sheet->setBottomSheet(SheetHeight::content);
    auto *editor = new RowEditor(std::move(catalog), row, *sheet);
    sheet->setContent(editor);
    // Shared with the slot below, so the state can still be read after the wait even if the editor
    // is gone by then.
    auto kept = std::make_shared<RowEditorState>();
    // Connected before the sheet opens so that no answer is missed. The quantity is read from the
    // field because m_editor.qty still holds the initial text: for a row of "5" retyped as "8",
    // m_editor.qty is "5" and kept->qty becomes "8".
    connect(sheet, &WindowDialog::answered, editor, [editor, kept] {
        *kept = editor->m_editor;
        kept->qty = editor->m_qty->text();
    });
    const Reply<int> reply = sheet->open();
    const std::optional<int> answer = co_await reply;
    if (!answer)
        co_return std::nullopt;
    // The cast undoes the one in the button slots: 0 is remove, 1 is learn.
    co_return RowEditorOutcome{RowEditorResult(*answer), *kept};
}

}  // namespace ui

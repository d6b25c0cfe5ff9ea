/*
 * Draws format chips, a description, column chips for the custom format and a one-row sample
 * table, all from m_format and m_columns in rebuild(). A press works out the next values and
 * reports them through m_onChanged without storing them. The host must answer with setValues(),
 * since the pressed chip has already toggled itself and the rest still shows the old values.
 */
#include "ui/settings/excel_format_picker.h"

#include "app/storage/translation.h"
#include "ui/common/clear_layout_p.h"
#include "ui/common/flow_layout.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/plain_label.h"
#include "ui/settings/excel_format_rules.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

QPushButton *chipButton(QWidget *parent, const FormatChip &chip, const QString &objectName)
{
    auto *button = new QPushButton(chip.label, parent);
    button->setObjectName(objectName);
    button->setProperty("chip", true);
    button->setProperty("choice", true);
    button->setProperty("chipId", chip.id);
    button->setCheckable(true);
    button->setChecked(chip.selected);
    // A child made after its parent is on the screen stays hidden until shown, and rebuild() makes
    // chips at such times.
    button->show();
    return button;
}

}  // namespace

// onChanged is called without a check, so it must hold a function. The two chip holders are
// declared before their layouts in the class, and so exist when the layouts are built on them.
ExcelFormatPicker::ExcelFormatPicker(QStringList columns, QString format, Changed onChanged, QWidget *parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
    , m_format(std::move(format))
    , m_onChanged(std::move(onChanged))
    , m_formats(new QWidget(this))
    , m_formatsLayout(new FlowLayout(m_formats, 8))
    , m_description(plainLabel(this, QStringLiteral("formatDescription")))
    , m_columnChips(new QWidget(this))
    , m_columnsLayout(new FlowLayout(m_columnChips, 6))
    , m_sample(new QTableWidget(this))
    , m_caption(plainLabel(this, QStringLiteral("sampleCaption")))
{
    setObjectName(QStringLiteral("excelFormatPicker"));
    m_description->setWordWrap(true);
    m_description->setProperty("tone", QStringLiteral("muted"));
    m_description->setStyleSheet(QStringLiteral("font-size: 9pt;"));
    m_sample->setObjectName(QStringLiteral("sampleLine"));
    m_sample->setProperty("sample", true);
    m_sample->setRowCount(1);
    m_sample->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sample->setSelectionMode(QAbstractItemView::NoSelection);
    m_sample->setFocusPolicy(Qt::NoFocus);
    m_sample->verticalHeader()->hide();
    m_sample->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_sample->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_caption->setProperty("tone", QStringLiteral("outline"));
    m_caption->setStyleSheet(QStringLiteral("font-size: 9pt;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_formats);
    layout->addWidget(m_description);
    layout->addWidget(m_columnChips);
    layout->addWidget(m_sample);
    layout->addWidget(m_caption);
    // Chip labels, description and sample are made as texts in rebuild(), so a new language needs
    // the whole picker drawn again.
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &ExcelFormatPicker::rebuild);
    rebuild();
}

void ExcelFormatPicker::setValues(QStringList columns, QString format)
{
    m_columns = std::move(columns);
    m_format = std::move(format);
    rebuild();
}

// Replaces the chips and refills the sample. It reports nothing itself: chips report on clicked,
// which setChecked() does not emit.
void ExcelFormatPicker::rebuild()
{
    clearLayout(m_formatsLayout);
    for (const FormatChip &chip : formatChips(m_format)) {
        QPushButton *button = chipButton(m_formats, chip, QStringLiteral("formatChip"));
        m_formatsLayout->addWidget(button);
        // The report may rebuild this picker, so it comes after the press has ended.
        connect(button, &QPushButton::clicked, this, [this, id = chip.id] {
            // The choice is worked out at the press and copied into the timer's call, so a rebuild
            // in between cannot alter it. It carries columns too, as the rules may give other
            // columns with a new format. The timer has this picker as its context, so the report
            // is dropped if the picker goes first.
            const FormatChoice choice = afterFormatPressed(id, m_columns);
            QTimer::singleShot(0, this, [this, choice] { m_onChanged(choice.format, choice.columns); });
        });
    }
    m_description->setText(formatDescription(m_format));

    const bool custom = m_format == QStringLiteral("custom");
    // Emptied for every format, so chips of an earlier custom choice do not linger when another
    // format is shown.
    clearLayout(m_columnsLayout);
    if (custom)
        for (const FormatChip &chip : columnChips(m_columns)) {
            QPushButton *button = chipButton(m_columnChips, chip, QStringLiteral("columnChip"));
            m_columnsLayout->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, id = chip.id] {
                // A column press changes only the columns; the format reported is the one held
                // when the timer fires.
                const QStringList columns = afterColumnPressed(m_columns, id);
                QTimer::singleShot(0, this, [this, columns] { m_onChanged(m_format, columns); });
            });
        }
    m_columnChips->setVisible(custom);

    const QList<SampleCell> cells = sampleLine(m_format, m_columns);
    // The count is set before items and labels, which need their columns to exist. With no cells
    // it is 0, the loop does not run, and table and caption are hidden below.
    m_sample->setColumnCount(int(cells.size()));
    QStringList headers;
    for (int column = 0; column < cells.size(); ++column) {
        headers.append(cells[column].header);
        // The table owns its items and deletes the one it replaces, so repeated rebuilds need no
        // clearing.
        m_sample->setItem(0, column, new QTableWidgetItem(cells[column].value));
    }
    m_sample->setHorizontalHeaderLabels(headers);
    // Fixed to the header and the single row plus 22, measured after the labels are set: a header
    // hint of 24 and a row of 30 give 76.
    m_sample->setFixedHeight(m_sample->horizontalHeader()->sizeHint().height() + m_sample->rowHeight(0) + 22);
    m_sample->setVisible(!cells.isEmpty());
    m_caption->setText(app::i18n::tr(QStringLiteral("Παράδειγμα γραμμής")));
    m_caption->setVisible(!cells.isEmpty());
}

}  // namespace ui

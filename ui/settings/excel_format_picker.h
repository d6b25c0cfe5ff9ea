#pragma once

// The choice of the order workbook's layout with a sample line of it. It holds
// nothing: the host keeps format and columns and sets them again after each report.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QTableWidget;

namespace ui {

class FlowLayout;

class ExcelFormatPicker final : public QWidget {
    Q_OBJECT

public:
    using Changed = std::function<void(QString format, QStringList columns)>;

    ExcelFormatPicker(QStringList columns, QString format, Changed onChanged, QWidget *parent = nullptr);

    // Shows these values (after a report, or when the language changes).
    void setValues(QStringList columns, QString format);

private:
    void rebuild();

    QStringList m_columns;
    QString m_format;
    Changed m_onChanged;
    QWidget *m_formats;
    FlowLayout *m_formatsLayout;
    QLabel *m_description;
    QWidget *m_columnChips;
    FlowLayout *m_columnsLayout;
    QTableWidget *m_sample;
    QLabel *m_caption;
};

}  // namespace ui

#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

class QWidget;

namespace services {

// The system's file and folder choosers. Each opens its dialog and returns when the
// user has closed it; the event loop keeps running meanwhile. `nameFilters` are
// Qt name filters such as "Excel (*.xlsx)"; empty means every file.
class FileDialogs {
public:
    static constexpr const char *serviceName = "file_dialogs";
    virtual ~FileDialogs() = default;

    // The chosen files; empty when the user cancels.
    virtual QCoro::Task<QStringList> openFiles(QWidget *parent, QString title, QStringList nameFilters,
                                               bool multiple) = 0;
    // The chosen path; empty when the user cancels.
    virtual QCoro::Task<QString> saveFile(QWidget *parent, QString title, QString suggestedPath,
                                          QStringList nameFilters) = 0;
    // The chosen folder; empty when the user cancels. The dialog opens at the
    // start folder when one is given.
    virtual QCoro::Task<QString> chooseFolder(QWidget *parent, QString title, QString startFolder) = 0;
};

}  // namespace services

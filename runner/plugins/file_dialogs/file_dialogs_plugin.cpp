/*
 * Offers Qt's file dialogs as coroutines. Each method of QtFileDialogs sets up a dialog and awaits
 * answerOf(), which opens it, waits on DialogClosed and returns the chosen paths, none after a
 * cancel. The parent may delete the dialog during that wait, so it is held through a QPointer. The
 * registration function publishes the service for the engine's registrar.
 */
#include "runner/plugins/file_dialogs/file_dialogs_plugin.h"

#include "host_api/services/file_dialogs.h"
#include "host_api/services/service_lookup.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace plugins {

namespace {

// Tells when a dialog has closed, also when it goes away with its parent window
// before the user answered (then as a cancel). It lives in the awaiting coroutine,
// so the wait always ends.
class DialogClosed : public QObject {
    Q_OBJECT
public:
    explicit DialogClosed(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogClosed::closed);
        connect(dialog, &QObject::destroyed, this, [this] { emit closed(QDialog::Rejected); });
    }

signals:
    void closed(int result);
};

// Opens the dialog and waits for its answer while the event loop goes on.
QCoro::Task<QStringList> answerOf(QPointer<QFileDialog> dialog)
{
    DialogClosed closed(dialog);
    // open() returns at once, so the user's answer arrives through the event loop, after the wait
    // below has begun.
    dialog->open();
    const int result = co_await qCoro(&closed, &DialogClosed::closed);
    QStringList chosen;
    if (dialog && result == QDialog::Accepted)
        chosen = dialog->selectedFiles();
    // Deleted later because this coroutine may be resumed from inside the dialog's own finished
    // signal.
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

// A parent owns the dialog and may delete it first; without one, only answerOf() disposes of it.
QPointer<QFileDialog> newDialog(QWidget *parent, const QString &title, const QStringList &nameFilters)
{
    auto *dialog = new QFileDialog(parent, title);
    // With no filters given, the dialog keeps its default.
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    return dialog;
}

class QtFileDialogs final : public services::FileDialogs {
public:
    QCoro::Task<QStringList> openFiles(QWidget *parent, QString title, QStringList nameFilters, bool multiple) override
    {
        QPointer<QFileDialog> dialog = newDialog(parent, title, nameFilters);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        co_return co_await answerOf(dialog);
    }

    QCoro::Task<QString> saveFile(QWidget *parent, QString title, QString suggestedPath,
                                  QStringList nameFilters) override
    {
        QPointer<QFileDialog> dialog = newDialog(parent, title, nameFilters);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile also accepts a name that does not exist yet, which saving needs.
        dialog->setFileMode(QFileDialog::AnyFile);
        if (!suggestedPath.isEmpty())
            dialog->selectFile(suggestedPath);
        const QStringList chosen = co_await answerOf(dialog);
        // value(0) of an empty list is an empty string, so a cancel gives an empty path.
        co_return chosen.value(0);
    }

    QCoro::Task<QString> chooseFolder(QWidget *parent, QString title, QString startFolder) override
    {
        QPointer<QFileDialog> dialog = newDialog(parent, title, {});
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        // Qt heeds this option only in the Directory mode set above.
        dialog->setOption(QFileDialog::ShowDirsOnly);
        if (!startFolder.isEmpty())
            dialog->setDirectory(startFolder);
        const QStringList chosen = co_await answerOf(dialog);
        co_return chosen.value(0);
    }
};

}  // namespace

}  // namespace plugins

void FileDialogsPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar)
{
    services::publish<services::FileDialogs>(registrar, std::make_unique<plugins::QtFileDialogs>());
}

#include "file_dialogs_plugin.moc"

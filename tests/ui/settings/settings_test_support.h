#pragma once

// What the tests of the settings screens share: choosers that answer as the
// test says, widgets found by name or label once they have settled, and a
// private mail server with the folder of the orders.
#include "host_api/services/file_dialogs.h"
#include "tests/support/dovecot.h"
#include "ui/common/reply.h"

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// Answers the choosers as the test says and counts what was asked.
class ScriptedFileDialogs final : public services::FileDialogs {
public:
    QCoro::Task<QStringList> openFiles(QWidget *, QString, QStringList, bool) override
    {
        ++opened;
        if (held) {
            const ui::Reply<bool> choosing = *held;
            co_await choosing;
        }
        co_return file.isEmpty() ? QStringList() : QStringList{file};
    }
    QCoro::Task<QString> saveFile(QWidget *, QString, QString, QStringList) override { co_return QString(); }
    QCoro::Task<QString> chooseFolder(QWidget *, QString, QString startFolder) override
    {
        ++folders;
        startFolders.append(startFolder);
        co_return folder;
    }

    QString folder;
    // Where each folder chooser was asked to open.
    QStringList startFolders;
    QString file;
    // While set, a file picker stays open until the test resolves it, as a clerk choosing.
    std::optional<ui::Reply<bool>> held;
    int opened = 0;
    int folders = 0;
};

template <typename T>
T *child(const QWidget *parent, const QString &name)
{
    T *found = parent ? parent->findChild<T *>(name) : nullptr;
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

inline QPushButton *buttonLabelled(const QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisibleTo(parent))
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// One server for all the tests of a suite: starting Dovecot is slow.
template <typename Fixture>
class WithMailServer : public Fixture {
protected:
    static void SetUpTestSuite()
    {
        server = new DovecotServer;
        ASSERT_TRUE(server->isRunning());
        ASSERT_TRUE(server->createFolder(QStringLiteral("Orders")));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static inline DovecotServer *server = nullptr;
};

template <typename Condition>
bool settled(Condition condition)
{
    return QTest::qWaitFor([&] { return bool(condition()); }, 30000);
}

}  // namespace testsupport

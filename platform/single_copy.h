#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

namespace platform {

// One running copy of the program per user: the first start holds a lock file in
// the application-support folder, so that no second copy ever writes its store,
// and listens on a local socket that only this user may reach; a later start
// hands its arguments over that socket to the copy that runs.
class SingleCopy final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        first,       // this copy runs; later starts are heard through handedOver()
        handedOver,  // the running copy took the arguments: this one ends
        busy,        // a copy runs but did not answer: this one ends and says so
    };

    explicit SingleCopy(QObject *parent = nullptr);
    ~SingleCopy() override;

    // How long a later start waits for the running copy, one that is still
    // starting included, before it says that a copy runs.
    static constexpr std::chrono::milliseconds answerWait{3000};

    // Becomes the running copy, or hands the arguments to the one that runs,
    // within the limit; call it before the event loop runs.
    Claim claim(const QStringList &arguments, std::chrono::milliseconds limit = answerWait);

signals:
    // A later start handed these arguments over.
    void handedOver(QStringList arguments);

private:
    bool listen();
    void answer();

    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

}  // namespace platform

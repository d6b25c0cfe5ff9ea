// Claims the one running copy for a support folder, as the program does at its
// start: the single-copy test's child. Prints its claim; as the first copy it then
// prints every handed-over argument list as a JSON line until it is killed. With
// COPY_HOLDER_FROZEN set, the first copy stops answering, as a hung program
// does; COPY_HOLDER_WAIT sets a later start's wait in milliseconds.
#include "platform/folders.h"
#include "platform/json.h"
#include "platform/single_copy.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

void print(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    platform::overrideFolders(platform::Folders{QString::fromLocal8Bit(argv[1]), {}, {}});
    platform::SingleCopy copy;
    QObject::connect(&copy, &platform::SingleCopy::handedOver, [](const QStringList &arguments) {
        platform::Json list = platform::Json::array();
        for (const QString &argument : arguments)
            list.push_back(platform::toUtf8(argument));
        print(platform::encodeJson(list));
    });
    bool waitGiven = false;
    const int wait = qEnvironmentVariableIntValue("COPY_HOLDER_WAIT", &waitGiven);
    const std::chrono::milliseconds limit = waitGiven ? std::chrono::milliseconds(wait) : copy.answerWait;
    switch (copy.claim(application.arguments().mid(2), limit)) {
    case platform::SingleCopy::Claim::first:
        print("first");
        if (qEnvironmentVariableIsSet("COPY_HOLDER_FROZEN"))
            QThread::sleep(3600);
        return application.exec();
    case platform::SingleCopy::Claim::handedOver:
        print("handed over");
        return 0;
    case platform::SingleCopy::Claim::busy:
        print("busy");
        return 0;
    }
    return 2;
}

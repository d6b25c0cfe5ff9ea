#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <memory>

namespace testsupport {

class TestCertificates;

// What the peer does after one line from the client.
struct LineAnswer {
    enum class Then { Listen, Drop };
    QByteArray send;  // sent as given (CRLFs included)
    Then then = Then::Listen;
    // A slow link: `send` goes out `trickle` bytes at a time, one piece every
    // `pause`, and the next line is read after the last piece. 0: all at once.
    qsizetype trickle = 0;
    std::chrono::milliseconds pause{0};
    // A server gone wrong: after `send`, these bytes again and again until the
    // client hangs up, as fast as it reads them, or one every `pause` when
    // nothing trickles. No line is read after it.
    QByteArray repeat{};
};

// A scripted line-based TCP server on 127.0.0.1 and a free port, for what real
// mail servers will not do on demand: stall, drop mid-answer, answer NO or BAD.
// It sends the greeting to each connection, then hands every received line
// (without CRLF) to the script, which answers; an empty answer is a stall.
// Given certificates, it speaks TLS from the first byte.
// An answer may also trickle out slowly.
class ScriptedLinePeer {
public:
    using Script = std::function<LineAnswer(const QByteArray &line)>;

    ScriptedLinePeer(QByteArray greeting, Script script, const TestCertificates *tls = nullptr);

    quint16 port() const { return m_server->serverPort(); }
    const QList<QByteArray> &lines() const { return m_lines; }

private:
    void answer(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    QByteArray m_greeting;
    Script m_script;
    QList<QByteArray> m_lines;
    QSet<QTcpSocket *> m_trickling;
};

}  // namespace testsupport

#pragma once

#include <QByteArray>

#include <chrono>

class QTcpSocket;

namespace testsupport {

// Writes the piece to the socket again and again until the other side hangs
// up: as fast as it reads (never more than a little ahead of it), or one
// piece every `pause` when one is given.
void sendEndlessly(QTcpSocket *socket, QByteArray piece, std::chrono::milliseconds pause = {});

}  // namespace testsupport

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace qf::test {

inline sockaddr_un socketAddress(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    return address;
}

// Sends one request line to the socket and gives the first line of the answer: empty when
// nothing answers within the time. A copy just started on a loaded machine may take many seconds
// to reach its event loop.
inline QByteArray ask(const QString& path, const QByteArray& line, int timeoutSeconds = 120)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(path);
    const timeval timeout{timeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, line.constData(), size_t(line.size())) == line.size()) {
        char byte = 0;
        while (::read(fd, &byte, 1) == 1 && byte != '\n')
            answer.append(byte);
    }
    ::close(fd);
    return answer;
}

} // namespace qf::test

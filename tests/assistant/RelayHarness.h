#pragma once

#include "assistant/Relay.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace qf::test {

using namespace std::chrono_literals;

// One end of a stream with a line buffer: a pipe or a socket connection.
class LineReader
{
public:
    explicit LineReader(int fd = -1)
        : m_fd(fd)
    {
    }
    int fd() const { return m_fd; }

    // The next line with its "\n", or nothing when the stream ends or the time runs out first.
    std::optional<QByteArray> readLine(std::chrono::milliseconds timeout = 5s);
    // True when the stream ends within the time, with nothing more before the end.
    bool atEnd(std::chrono::milliseconds timeout = 5s);
    // Whether anything at all arrives within the time.
    bool quiet(std::chrono::milliseconds time);

private:
    bool fill(std::chrono::milliseconds timeout); // false on end of stream or time out

    int m_fd;
    QByteArray m_buffer;
    bool m_ended = false;
};

// A socket server that the test drives by hand, standing in for the application.
class SocketServer
{
public:
    explicit SocketServer(const QString& path);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    bool listening() const { return m_listener >= 0; }
    // The next connection, or -1 when none comes within the time.
    int accept(std::chrono::milliseconds timeout = 5s);
    // Stops listening and removes the socket file.
    void stop();

private:
    QString m_path;
    int m_listener = -1;
};

// The relay loop on two pipes, in a thread of this process.
class RelayRun
{
public:
    RelayRun(); // 3 tries 10 ms apart, an end wait of 500 ms, a launcher that only counts
    explicit RelayRun(MCP::RelayOptions options);
    ~RelayRun();
    RelayRun(const RelayRun&) = delete;
    RelayRun& operator=(const RelayRun&) = delete;

    void send(const QByteArray& bytes);
    void endInput();
    // True when the loop returned within the time.
    bool waitFinished(std::chrono::milliseconds timeout = 5s);

    LineReader& output() { return m_output; }
    int launches() const { return m_launches; }

private:
    void start(MCP::RelayOptions options);

    int m_input = -1; // our end: the loop reads the other
    LineReader m_output;
    std::atomic<int> m_launches = 0;
    std::atomic<bool> m_finished = false;
    std::thread m_loop;
};

// Writes the assistant-access switch into the settings file of the current home.
void setAccess(bool enabled);

QByteArray toolCall(int id);

} // namespace qf::test

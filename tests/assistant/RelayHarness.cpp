/*
 * Supplies both partners of a relay test. SocketServer plays the application on a real Unix
 * socket, and RelayRun runs the relay loop on its own thread between two pipes. A test writes
 * requests into the input pipe with send, and LineReader takes lines from the output pipe or from
 * an accepted connection. Reads and accepts have a time limit, so a silent partner shows up as a
 * failed check.
 */
#include "RelayHarness.h"

#include "assistant/Protocol.h"
#include "platform/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qf::test {

// False means a time out or the end of the stream; callers tell them apart by m_ended. A read
// error counts as the end.
bool LineReader::fill(std::chrono::milliseconds timeout)
{
    if (m_ended)
        return false;
    pollfd entry{m_fd, POLLIN, 0};
    if (::poll(&entry, 1, int(timeout.count())) <= 0)
        return false;
    char chunk[65536];
    const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
    if (got <= 0) {
        m_ended = true;
        return false;
    }
    m_buffer.append(chunk, got);
    return true;
}

// Looks in the buffer before it reads, so lines that arrived together come out one per call, even
// after the stream has ended.
std::optional<QByteArray> LineReader::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_buffer.first(end + 1);
            m_buffer.remove(0, end + 1);
            return line;
        }
        // Kept at zero or above, because poll takes a negative time as "wait for ever".
        const auto left = std::max(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()), 0ms);
        if (!fill(left) && (m_ended || std::chrono::steady_clock::now() >= deadline))
            return std::nullopt;
    }
}

// Reads on to the end and keeps what it gets, so unread lines in the buffer make the answer false.
bool LineReader::atEnd(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_ended) {
        const auto left = std::max(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()), 0ms);
        if (!fill(left) && !m_ended && std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return m_buffer.isEmpty();
}

// True when nothing is buffered, nothing arrives in the time and the stream stays open; an end of
// stream counts as not quiet.
bool LineReader::quiet(std::chrono::milliseconds time)
{
    return m_buffer.isEmpty() && !fill(time) && !m_ended;
}

// A path that leaves no room for the closing zero, or a failed bind or listen, leaves m_listener
// at -1, which listening() reports.
SocketServer::SocketServer(const QString& path)
    : m_path(path)
{
    const QByteArray bytes = path.toUtf8();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(bytes.size()) >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    ::unlink(bytes.constData());
    // bind fails on a path that already exists, hence the unlink before it.
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

SocketServer::~SocketServer()
{
    stop();
}

// The caller owns the descriptor and has to close it; LineReader doesn't.
int SocketServer::accept(std::chrono::milliseconds timeout)
{
    if (m_listener < 0)
        return -1;
    pollfd entry{m_listener, POLLIN, 0};
    if (::poll(&entry, 1, int(timeout.count())) <= 0)
        return -1;
    return ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// A second call does nothing, so the destructor can't remove the socket file of a newer server on
// the same path. Accepted connections stay open.
void SocketServer::stop()
{
    if (m_listener < 0)
        return;
    ::close(m_listener);
    m_listener = -1;
    ::unlink(m_path.toUtf8().constData());
}

RelayRun::RelayRun()
{
    MCP::RelayOptions options;
    options.tries = 3;
    options.interval = 10ms;
    options.endWait = 500ms;
    start(std::move(options));
}

RelayRun::RelayRun(MCP::RelayOptions options)
{
    start(std::move(options));
}

// The default launcher counts calls and starts no process.
void RelayRun::start(MCP::RelayOptions options)
{
    if (!options.launch)
        options.launch = [this] { ++m_launches; };
    int input[2];
    int output[2];
    EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
    m_input = input[1];
    m_output = LineReader(output[0]);
    // The thread gets its pipe ends and options by value, as the locals are gone once start
    // returns. m_finished is set last, after the loop has returned.
    m_loop = std::thread([this, in = input[0], out = output[1], options = std::move(options)] {
        MCP::runRelay(in, out, options);
        ::close(in);
        m_finished = true;
    });
}

RelayRun::~RelayRun()
{
    // The input has to end before the join, since the loop runs until then. The output is closed
    // after it, so the loop doesn't write into a pipe without a reader.
    endInput();
    m_loop.join();
    ::close(m_output.fd());
}

void RelayRun::send(const QByteArray& bytes)
{
    ASSERT_TRUE(MCP::writeAll(m_input, bytes));
}

// Can be called again: a test may end the input itself before the destructor does.
void RelayRun::endInput()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

bool RelayRun::waitFinished(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return m_finished;
}

void setAccess(bool enabled)
{
    Settings settings;
    settings.setValue(QStringLiteral("mcpEnabled"), enabled);
    settings.sync();
}

// Ends with its line feed, so calls can be joined and sent in one write.
QByteArray toolCall(int id)
{
    return QJsonDocument(QJsonObject{{"jsonrpc", "2.0"},
                                     {"id", id},
                                     {"method", "tools/call"},
                                     {"params", QJsonObject{{"name", "status"}, {"arguments", QJsonObject()}}}})
               .toJson(QJsonDocument::Compact)
        + '\n';
}

} // namespace qf::test

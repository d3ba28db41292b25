#include "assistant/Server.h"

#include "assistant/LocalAnswer.h"
#include "assistant/Protocol.h"
#include "assistant/Router.h"
#include "assistant/ToolResults.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <memory>
#include <set>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf::MCP {

namespace {

constexpr size_t chunkSize = 65536;
// Far above any real request: a line that grows past it only costs the application memory.
constexpr qsizetype maxLineBytes = 4 * 1024 * 1024;
// Replies a relay hasn't read yet: past this, its next line waits until they are written.
constexpr qsizetype maxUnsentBytes = 1024 * 1024;
// The most one write hands the socket. Each reply (or piece of a long one) goes in a write of
// its own: the socket frees a write's room only once the relay has read all of it, and a relay
// that reads slowly must be seen taking its replies.
constexpr qsizetype maxPieceBytes = 16 * 1024;
// An assistant holds one connection; a program that opens more only costs the application.
constexpr size_t maxConnections = 16;

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds& stallLimit()
{
    static std::chrono::milliseconds limit = std::chrono::seconds(30);
    return limit;
}

// How often a connection with replies waiting looks whether its relay took any.
std::chrono::milliseconds stallCheckInterval()
{
    return std::clamp(stallLimit() / 10, std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
}

QByteArray stallText()
{
    const auto limit = stallLimit();
    if (limit % std::chrono::seconds(1) == std::chrono::milliseconds(0))
        return QByteArray::number(qlonglong(std::chrono::duration_cast<std::chrono::seconds>(limit).count())) + " s";
    return QByteArray::number(qlonglong(limit.count())) + " ms";
}

bool accessOn()
{
    return Settings().boolean(QStringLiteral("mcpEnabled")).value_or(false);
}

// One accepted relay. Lines are answered one at a time, in order; replies wait in a buffer while
// the relay is slow to read, so that no relay can hold up the main thread. The next chunk is read
// only once the lines read before are answered and their replies written, and no further line is
// answered while a megabyte of replies waits unread, so a relay that never reads can't make the
// application hold more than a chunk of its requests and about a megabyte of replies. When the
// relay ends its requests, what it sent before is still answered; then the connection closes.
// A relay that takes none of its replies for the stall limit loses its place; one that reads,
// however slowly, keeps it.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection(int fd, SyncController& controller)
        : m_fd(fd)
        , m_controller(controller)
    {
    }
    ~Connection() { shut(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start(std::set<std::shared_ptr<Connection>>& owners)
    {
        m_owners = &owners;
        m_reader = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_reader.get(), &QSocketNotifier::activated, m_reader.get(), [this] { readable(); });
        m_writer = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
        m_writer->setEnabled(false);
        QObject::connect(m_writer.get(), &QSocketNotifier::activated, m_writer.get(), [this] { flush(); });
        m_stallCheck = std::make_unique<QTimer>();
        QObject::connect(m_stallCheck.get(), &QTimer::timeout, m_stallCheck.get(), [this] { checkStall(); });
    }

    void closeNow() { close(); }

    // Since when replies have waited with none taken, as seen now; nothing when none waits.
    std::optional<Clock::time_point> waitingSince(Clock::time_point now)
    {
        if (!lookForDrain(now))
            return std::nullopt;
        return m_lastDrain;
    }

    qsizetype held() const
    {
        qsizetype bytes = m_input.size() + unsent();
        for (const QByteArray& line : m_lines)
            bytes += line.size();
        return bytes;
    }

private:
    qsizetype unsent() const { return m_output.size() - m_outputSent; }

    // What the socket holds that the relay hasn't read.
    int queued() const
    {
        int bytes = 0;
        if (m_fd < 0 || ::ioctl(m_fd, SIOCOUTQ, &bytes) != 0)
            return 0;
        return bytes;
    }

    // Whether replies wait, here or in the socket. Only a read makes the socket hold less than
    // at the last look: every write looks just before and after.
    bool lookForDrain(Clock::time_point now)
    {
        const int bytes = queued();
        if (bytes < m_lastQueued)
            m_lastDrain = now;
        m_lastQueued = bytes;
        return unsent() > 0 || bytes > 0;
    }

    void checkStall()
    {
        const Clock::time_point now = Clock::now();
        if (!lookForDrain(now)) {
            m_stallCheck->stop();
            return;
        }
        if (now - m_lastDrain < stallLimit())
            return;
        std::fprintf(stderr, "MCP: closed a connection that took none of its replies for %s\n",
                     stallText().constData());
        std::fflush(stderr);
        m_checking = true; // the timer's own signal is still being sent
        close();
    }

    void readable()
    {
        char chunk[chunkSize];
        const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0) {
            // The relay ended its requests (or the read failed): no more lines come.
            m_ended = true;
            m_reader->setEnabled(false);
            settle();
            return;
        }
        m_input.append(chunk, qsizetype(got));
        m_lines += splitLines(m_input);
        if (m_input.size() > maxLineBytes) {
            std::fprintf(stderr, "MCP: closed a connection whose request line passed %lld bytes\n",
                         static_cast<long long>(maxLineBytes));
            std::fflush(stderr);
            close();
            return;
        }
        if (m_lines.isEmpty())
            return; // the line goes on in the next chunk
        m_reader->setEnabled(false);
        if (!m_busy)
            answerLines(shared_from_this());
    }

    // Holds its connection for as long as a line is being answered.
    static QCoro::Task<> answerLines(std::shared_ptr<Connection> self)
    {
        self->m_busy = true;
        while (!self->m_closed && !self->m_lines.isEmpty() && self->unsent() < maxUnsentBytes) {
            QCoro::Task<std::optional<QByteArray>> answering = handleLine(self->m_lines.takeFirst(), self->m_controller);
            std::optional<QByteArray> reply = co_await answering;
            if (self->m_closed)
                break; // the late reply goes with the connection
            if (reply) {
                const Clock::time_point now = Clock::now();
                if (!self->lookForDrain(now))
                    self->m_lastDrain = now; // nothing waited: the wait for this reply starts now
                self->m_output += *reply + '\n';
                self->flush();
            }
        }
        self->m_busy = false;
        self->settle();
    }

    void flush()
    {
        if (m_closed)
            return;
        lookForDrain(Clock::now());
        bool blocked = false;
        while (unsent() > 0) {
            const char* const start = m_output.constData() + m_outputSent;
            qsizetype piece = std::min(unsent(), maxPieceBytes);
            if (const void* end = std::memchr(start, '\n', size_t(piece)))
                piece = static_cast<const char*>(end) - start + 1;
            const ssize_t written = ::send(m_fd, start, size_t(piece), MSG_NOSIGNAL);
            if (written > 0) {
                m_outputSent += written;
                continue;
            }
            if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
                blocked = true;
                break;
            }
            close(); // the relay has gone: its remaining lines are dropped
            return;
        }
        m_lastQueued = queued(); // what was just written is no read
        compact();
        m_writer->setEnabled(blocked);
        watchForStall(); // what the socket holds may go unread too
        if (!blocked)
            settle();
    }

    // Drops what has been written: all of it at once, or the front once it is most of the buffer.
    void compact()
    {
        if (m_outputSent == m_output.size()) {
            m_output.clear();
            m_outputSent = 0;
        } else if (m_outputSent >= 4 * maxPieceBytes && 2 * m_outputSent >= m_output.size()) {
            m_output.remove(0, m_outputSent);
            m_outputSent = 0;
        }
    }

    void watchForStall()
    {
        if (m_stallCheck && !m_stallCheck->isActive())
            m_stallCheck->start(stallCheckInterval());
    }

    // Lines left while replies piled up go on once those are written; once everything read is
    // answered and written: the next chunk, or the end.
    void settle()
    {
        if (m_closed || m_busy)
            return;
        if (!m_lines.isEmpty()) {
            if (unsent() < maxUnsentBytes)
                answerLines(shared_from_this());
            return;
        }
        if (unsent() > 0)
            return;
        if (m_ended)
            close();
        else
            m_reader->setEnabled(true);
    }

    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        m_lines.clear();
        shut();
        if (m_owners) {
            // May drop the last owner: nothing of this object is touched afterwards.
            auto* owners = std::exchange(m_owners, nullptr);
            owners->erase(shared_from_this());
        }
    }

    void shut()
    {
        m_reader.reset();
        m_writer.reset();
        if (m_stallCheck) {
            m_stallCheck->stop();
            if (m_checking)
                m_stallCheck.release()->deleteLater();
            else
                m_stallCheck.reset();
        }
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    SyncController& m_controller;
    std::set<std::shared_ptr<Connection>>* m_owners = nullptr;
    std::unique_ptr<QSocketNotifier> m_reader;
    std::unique_ptr<QSocketNotifier> m_writer;
    std::unique_ptr<QTimer> m_stallCheck;
    QByteArray m_input;
    QList<QByteArray> m_lines;
    QByteArray m_output;
    qsizetype m_outputSent = 0; // the front of m_output already written
    // The last time the relay was seen taking replies, or the first reply of a wait was made.
    Clock::time_point m_lastDrain = Clock::now();
    int m_lastQueued = 0; // what the socket held at the last look
    bool m_ended = false;
    bool m_busy = false;
    bool m_closed = false;
    bool m_checking = false;
};

std::optional<int>& lastStartFailure()
{
    static std::optional<int> failure;
    return failure;
}

void reportFailure(const QString& path, int error)
{
    lastStartFailure() = error;
    std::printf("MCP: couldn't open %s (errno %d)\n", path.toUtf8().constData(), error);
    std::fflush(stdout);
}

} // namespace

int folderProblem(const QString& folder)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return EACCES;
    return 0;
}

namespace {

// Only this user may reach the socket. The home folder is tightened to 0700 whenever it is
// asked for; this catches a folder where that failed.
int homeProblem()
{
    return folderProblem(homeFolder());
}

// What is at the socket's path now: 0 when the path is free for us (a stale socket is removed),
// else the reason not to start.
int claimPath(const QByteArray& path, const sockaddr_un& address)
{
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISSOCK(info.st_mode))
        return EEXIST; // never ours to remove
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return errno;
    const int connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_un));
    const int error = connected == 0 ? EADDRINUSE : errno;
    ::close(probe);
    if (error == EADDRINUSE)
        return EADDRINUSE; // another copy serves it (a demo beside the user's copy, say)
    if (error != ECONNREFUSED)
        return error;
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

class Listener
{
public:
    static std::unique_ptr<Listener> start(SyncController& controller)
    {
        const QString path = socketPath();
        const auto address = socketAddress(path);
        if (!address) {
            lastStartFailure() = ENAMETOOLONG; // no line for it: only the settings say so
            return nullptr;
        }
        const QByteArray name = QFile::encodeName(path);
        if (const int problem = homeProblem()) {
            reportFailure(path, problem);
            return nullptr;
        }
        if (const int problem = claimPath(name, *address)) {
            reportFailure(path, problem);
            return nullptr;
        }

        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            reportFailure(path, errno);
            return nullptr;
        }
        // The file takes the socket's mode when bound, so it is never open to others.
        if (::fchmod(fd, 0600) != 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
            const int error = errno;
            ::close(fd);
            reportFailure(path, error);
            return nullptr;
        }
        struct stat bound = {};
        if (::chmod(name.constData(), 0600) != 0 || ::lstat(name.constData(), &bound) != 0 || ::listen(fd, 8) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(name.constData());
            reportFailure(path, error);
            return nullptr;
        }
        return std::unique_ptr<Listener>(new Listener(fd, name, bound, controller));
    }

    ~Listener()
    {
        m_notifier.reset();
        ::close(m_fd);
        // Only our own socket: another copy may have taken the path over since.
        struct stat now = {};
        if (::lstat(m_path.constData(), &now) == 0 && now.st_dev == m_device && now.st_ino == m_inode)
            ::unlink(m_path.constData());
    }

private:
    Listener(int fd, QByteArray path, const struct stat& bound, SyncController& controller)
        : m_fd(fd)
        , m_path(std::move(path))
        , m_device(bound.st_dev)
        , m_inode(bound.st_ino)
        , m_controller(controller)
        , m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
    {
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { acceptAll(); });
    }

    void acceptAll()
    {
        for (;;) {
            const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // Nothing is read from or written to a peer of another user.
            ucred peer = {};
            socklen_t size = sizeof peer;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
                ::close(fd);
                continue;
            }
            if (connections().size() >= maxConnections && !makeRoom()) {
                refuse(fd);
                continue;
            }
            auto connection = std::make_shared<Connection>(fd, m_controller);
            connection->start(connections());
            connections().insert(connection);
        }
    }

    // Closes the connection whose replies have waited longest with none taken; false when every
    // connection takes its replies.
    static bool makeRoom()
    {
        const Clock::time_point now = Clock::now();
        std::shared_ptr<Connection> stalled;
        Clock::time_point since = now;
        for (const std::shared_ptr<Connection>& connection : connections()) {
            const auto waiting = connection->waitingSince(now);
            if (waiting && (!stalled || *waiting < since)) {
                stalled = connection;
                since = *waiting;
            }
        }
        if (!stalled)
            return false;
        std::fprintf(stderr, "MCP: closed a connection that took none of its replies, to make room for a new one\n");
        std::fflush(stderr);
        stalled->closeNow();
        return true;
    }

    // The relay tells its assistant why rather than taking the close for a quit.
    static void refuse(int fd)
    {
        static const QByteArray line = replyLine(errorReply(
            QJsonValue::Null, code::connectionRefused,
            QStringLiteral("Quillfen is already serving %1 assistant connections; close one and ask again.")
                .arg(maxConnections)));
        (void)::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        std::fprintf(stderr, "MCP: closed a connection beyond the %zu open at once\n", maxConnections);
        std::fflush(stderr);
    }

    int m_fd;
    QByteArray m_path;
    dev_t m_device;
    ino_t m_inode;
    SyncController& m_controller;
    std::unique_ptr<QSocketNotifier> m_notifier;

public:
    static void closeConnection(const std::shared_ptr<Connection>& connection) { connection->closeNow(); }
    static qsizetype held(const std::shared_ptr<Connection>& connection) { return connection->held(); }

    // Connections outlive the listener: switching access off leaves them served.
    static std::set<std::shared_ptr<Connection>>& connections()
    {
        static std::set<std::shared_ptr<Connection>> open;
        return open;
    }
};

std::unique_ptr<Listener>& listener()
{
    static std::unique_ptr<Listener> current;
    return current;
}

} // namespace

void updateServer(SyncController& controller)
{
    // A reply to a relay that has gone fails instead of ending the application.
    std::signal(SIGPIPE, SIG_IGN);
    const bool on = accessOn();
    if (on && !listener()) {
        lastStartFailure().reset();
        listener() = Listener::start(controller);
    } else if (!on) {
        lastStartFailure().reset();
        listener().reset();
    }
}

std::optional<int> startFailure()
{
    return lastStartFailure();
}

bool serverRunning()
{
    return listener() != nullptr;
}

int openConnections()
{
    return int(Listener::connections().size());
}

qsizetype heldBytes()
{
    qsizetype bytes = 0;
    for (const auto& connection : Listener::connections())
        bytes += Listener::held(connection);
    return bytes;
}

void setStallLimitForTesting(std::chrono::milliseconds limit)
{
    stallLimit() = limit;
}

void shutDownServer()
{
    stopLiveRequests();
    listener().reset();
    lastStartFailure().reset();
    // Closing takes each one out of the set.
    while (!Listener::connections().empty())
        Listener::closeConnection(*Listener::connections().begin());
}

QCoro::Task<std::optional<QByteArray>> handleLine(QByteArray line, SyncController& controller)
{
    const Message message = parseLine(line);
    if (message.kind == Message::Kind::Invalid)
        co_return replyLine(parseErrorReply()).chopped(1);
    if (message.kind == Message::Kind::Notification)
        co_return std::nullopt;
    if (const auto answer = localAnswer(message.method, message.params))
        co_return replyLine(resultReply(message.id, *answer)).chopped(1);
    if (message.method != QLatin1String("tools/call"))
        co_return replyLine(errorReply(message.id, code::methodNotFound, QStringLiteral("Method not found"))).chopped(1);
    if (!accessOn()) {
        co_return replyLine(resultReply(message.id, toolError(QStringLiteral("AI assistant access was turned off in "
                                                                             "Quillfen › Settings › AI Assistants."))))
            .chopped(1);
    }
    const QString name = stringArgument(message.params, QStringLiteral("name")).value_or(QString());
    const QJsonObject arguments = objectArgument(message.params, QStringLiteral("arguments")).value_or(QJsonObject());
    QCoro::Task<QJsonObject> calling = callTool(name, arguments, controller);
    const QJsonObject result = co_await calling;
    co_return replyLine(resultReply(message.id, result)).chopped(1);
}

} // namespace qf::MCP

#include "assistant/Relay.h"

#include "assistant/Launcher.h"
#include "assistant/LocalAnswer.h"
#include "assistant/Protocol.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessLaunch.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <semaphore>
#include <sys/file.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qf::MCP {

namespace {

constexpr size_t chunkSize = 65536;

const QString accessOffText =
    QStringLiteral("AI assistant access is off. Turn it on in Quillfen › Settings › AI Assistants.");
const QString notRunningText =
    QStringLiteral("Quillfen isn't running and couldn't be started. Open Quillfen, then try again.");
const QString lostText = QStringLiteral("Lost the connection to Quillfen. Try again.");
const QString quitText = QStringLiteral("Quillfen quit while answering; ask again to start it.");

// A descriptor closed when its last user lets go. A copy thread may still read a connection that
// the main loop has given up on, and the number must not be reused under it meanwhile.
struct Descriptor
{
    explicit Descriptor(int fd)
        : fd(fd)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    const int fd;
};

using ReplyEnd = std::counting_semaphore<>;

void writeLine(int fd, const QByteArray& line)
{
    const std::lock_guard lock(stdoutLock());
    writeAll(fd, line); // nobody is left to tell when the assistant's side is gone
}

// A tool call's failure is a tool result; any other method's, a JSON-RPC error.
QJsonObject failureReply(const QJsonValue& id, bool toolCall, const QString& text)
{
    return toolCall ? resultReply(id, toolError(text)) : errorReply(id, code::internalError, text);
}

// One connection to the application and the requests forwarded on it that it still owes an
// answer. Whichever side learns first that no answer can come settles each owed request once:
// the copy thread when the stream ends, the main loop when its write fails.
class Link
{
public:
    explicit Link(int fd)
        : m_descriptor(fd)
    {
    }

    int fd() const { return m_descriptor.fd; }

    // Records a request about to be written; false once the stream has ended.
    bool owe(const QJsonValue& id, bool toolCall)
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended)
            return false;
        m_owed.push_back(Owed{id, toolCall});
        return true;
    }

    // The application answered, or the request won't be sent after all: false when it was no
    // longer owed (the stream's end has already answered it).
    bool settle(const QJsonValue& id)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_owed.begin(), m_owed.end(), [&](const Owed& owed) { return owed.id == id; });
        if (found == m_owed.end())
            return false;
        m_owed.erase(found);
        return true;
    }

    // The application said it had no place for this connection: its close is no quit.
    void refused(const QString& text)
    {
        const std::lock_guard lock(m_mutex);
        m_refusal = text;
    }

    // The stream ended: what is still owed is answered by the relay.
    void end(int output)
    {
        std::vector<Owed> owed;
        QString text;
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
            owed.swap(m_owed);
            text = m_refusal.value_or(quitText);
        }
        m_endSeen.notify_all();
        for (const Owed& request : owed)
            writeLine(output, replyLine(failureReply(request.id, request.toolCall, text)));
    }

    // Why a request that couldn't be written to this connection fails: the application's refusal
    // when it sent one before the close (its end comes soon after), else the connection was lost.
    QString failureText(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        m_endSeen.wait_for(lock, wait, [this] { return m_ended; });
        return m_refusal.value_or(lostText);
    }

private:
    struct Owed
    {
        QJsonValue id;
        bool toolCall;
    };

    Descriptor m_descriptor;
    std::mutex m_mutex;
    std::condition_variable m_endSeen;
    std::vector<Owed> m_owed; // in the order they were sent
    std::optional<QString> m_refusal;
    bool m_ended = false;
};

// The application's line before it closes a connection it has no place for: an error without an
// id, which answers no request of its own.
std::optional<QString> refusalText(const QJsonObject& reply)
{
    if (!reply.value(QStringLiteral("id")).isNull())
        return std::nullopt;
    const QJsonObject error = reply.value(QStringLiteral("error")).toObject();
    if (error.value(QStringLiteral("code")).toInt() != code::connectionRefused)
        return std::nullopt;
    return error.value(QStringLiteral("message")).toString();
}

void copyReplies(std::shared_ptr<Link> link, std::shared_ptr<ReplyEnd> replyEnd, std::shared_ptr<Descriptor> output)
{
    std::vector<char> chunk(chunkSize);
    QByteArray buffer;
    for (;;) {
        const ssize_t got = ::read(link->fd(), chunk.data(), chunk.size());
        if (got <= 0)
            break;
        buffer.append(chunk.data(), qsizetype(got));
        for (QByteArray& line : splitLines(buffer)) {
            const QJsonObject reply = QJsonDocument::fromJson(line).object();
            if (const auto refusal = refusalText(reply)) {
                link->refused(*refusal);
                continue;
            }
            link->settle(reply.value(QStringLiteral("id")));
            line.append('\n');
            writeLine(output->fd, line);
        }
    }
    link->end(output->fd);
    replyEnd->release();
}

// The lock beside the socket that one relay at a time holds while it starts the application,
// so that two relays starting together don't start two copies.
class LaunchLock
{
public:
    explicit LaunchLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    ~LaunchLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
    }
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

    // Without a file to lock (no home folder yet) every relay may launch, as before.
    bool tryTake() { return m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

int connectTo(const QString& path)
{
    const auto address = socketAddress(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class Relay
{
public:
    Relay(int output, const RelayOptions& options)
        : m_options(options)
        , m_output(std::make_shared<Descriptor>(output))
        , m_socketPath(socketPath())
    {
    }

    void take(const QByteArray& line)
    {
        const Message message = parseLine(line);
        if (message.kind == Message::Kind::Invalid) {
            reply(parseErrorReply());
            return;
        }
        if (message.kind == Message::Kind::Notification)
            return;
        if (const auto answer = localAnswer(message.method, message.params)) {
            reply(resultReply(message.id, *answer));
            return;
        }
        forward(line, message);
    }

    void finish()
    {
        // The application sees the end of the requests, answers what it has read and closes.
        if (m_connection)
            ::shutdown(m_connection->fd(), SHUT_WR);
        if (m_replyEnd)
            (void)m_replyEnd->try_acquire_for(m_options.endWait);
    }

private:
    void forward(const QByteArray& line, const Message& message)
    {
        const QByteArray bytes = line + '\n';
        const bool toolCall = message.method == QLatin1String("tools/call");
        if (m_connection) {
            if (m_connection->owe(message.id, toolCall)) {
                if (writeAll(m_connection->fd(), bytes))
                    return;
                if (!m_connection->settle(message.id))
                    return; // the end of the stream has answered it meanwhile
            }
            // Its copy thread still delivers the replies already queued, then ends.
            ::shutdown(m_connection->fd(), SHUT_RDWR);
            m_connection.reset();
        }
        if (!accessOn()) {
            fail(message, accessOffText);
            return;
        }
        const int fd = connectOrLaunchApp();
        if (fd < 0) {
            fail(message, notRunningText);
            return;
        }
        auto connection = std::make_shared<Link>(fd);
        auto replyEnd = std::make_shared<ReplyEnd>(0);
        try {
            std::thread(copyReplies, connection, replyEnd, m_output).detach();
        } catch (const std::system_error&) {
            fail(message, lostText);
            return;
        }
        m_connection = std::move(connection);
        m_replyEnd = std::move(replyEnd);
        // On failure the connection stays: the next line tries it first, and reconnects then.
        // A connection the application refused has ended, or is about to.
        if (!m_connection->owe(message.id, toolCall))
            fail(message, m_connection->failureText(m_options.endWait));
        else if (!writeAll(m_connection->fd(), bytes) && m_connection->settle(message.id))
            fail(message, m_connection->failureText(m_options.endWait));
    }

    // Read from the file every time: the user may have switched it since the last connection.
    static bool accessOn() { return Settings().boolean(QStringLiteral("mcpEnabled")).value_or(false); }

    int connectOrLaunchApp()
    {
        int fd = connectTo(m_socketPath);
        if (fd >= 0)
            return fd;
        // Held from the launch until the socket answers: a relay that comes meanwhile waits for
        // that socket instead of starting a second copy, which would ask the first to quit.
        LaunchLock lock(QFileInfo(m_socketPath).dir().filePath(QStringLiteral("mcp-launch.lock")));
        bool launching = false;
        for (int waited = 0; waited < m_options.tries; ++waited) {
            if (!launching && lock.tryTake()) {
                launching = true;
                waited = 0; // a full wait from our own launch on
                // The relay that held the lock before may have its copy listening by now.
                fd = connectTo(m_socketPath);
                if (fd >= 0)
                    return fd;
                // A running copy that isn't listening (access off there, or still starting)
                // would only be asked to quit by a second one.
                if (m_options.launch && !InstanceLock::isHeld())
                    m_options.launch();
            }
            std::this_thread::sleep_for(m_options.interval);
            fd = connectTo(m_socketPath);
            if (fd >= 0)
                return fd;
        }
        return -1;
    }

    void fail(const Message& message, const QString& text)
    {
        reply(failureReply(message.id, message.method == QLatin1String("tools/call"), text));
    }

    void reply(const QJsonObject& reply) { writeLine(m_output->fd, replyLine(reply)); }

    const RelayOptions& m_options;
    std::shared_ptr<Descriptor> m_output;
    const QString m_socketPath;
    std::shared_ptr<Link> m_connection;
    std::shared_ptr<ReplyEnd> m_replyEnd;
};

} // namespace

std::mutex& stdoutLock()
{
    static std::mutex lock;
    return lock;
}

RelayOptions defaultRelayOptions()
{
    RelayOptions options;
    options.launch = [program = ownExecutablePath()] { launchInBackground(program, {backgroundArgument}); };
    return options;
}

void runRelay(int input, int output, const RelayOptions& options)
{
    // A write to a connection the application has closed fails instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    Relay relay(output, options);
    std::vector<char> chunk(chunkSize);
    QByteArray buffer;
    for (;;) {
        const ssize_t got = ::read(input, chunk.data(), chunk.size());
        if (got <= 0)
            break;
        buffer.append(chunk.data(), qsizetype(got));
        for (const QByteArray& line : splitLines(buffer))
            relay.take(line);
    }
    relay.finish();
}

void runAssistantRelay(const RelayOptions& options)
{
    // Standard output carries protocol lines only: replies go to a private copy of it, and
    // whatever else writes to descriptor 1 (a library, a warning) lands on standard error.
    const int output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    runRelay(STDIN_FILENO, output, options);
    // Copy threads may still be blocked in a read: end without waiting for them.
    ::_exit(0);
}

} // namespace qf::MCP

#include "assistant/Relay.h"

#include "assistant/Launcher.h"
#include "assistant/LocalAnswer.h"
#include "assistant/Protocol.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessLaunch.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <semaphore>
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

void copyReplies(std::shared_ptr<Descriptor> connection, std::shared_ptr<ReplyEnd> replyEnd,
                 std::shared_ptr<Descriptor> output)
{
    std::vector<char> chunk(chunkSize);
    QByteArray buffer;
    for (;;) {
        const ssize_t got = ::read(connection->fd, chunk.data(), chunk.size());
        if (got <= 0)
            break;
        buffer.append(chunk.data(), qsizetype(got));
        for (QByteArray& line : splitLines(buffer)) {
            line.append('\n');
            writeLine(output->fd, line);
        }
    }
    replyEnd->release();
}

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
            ::shutdown(m_connection->fd, SHUT_WR);
        if (m_replyEnd)
            (void)m_replyEnd->try_acquire_for(m_options.endWait);
    }

private:
    void forward(const QByteArray& line, const Message& message)
    {
        const QByteArray bytes = line + '\n';
        if (m_connection) {
            if (writeAll(m_connection->fd, bytes))
                return;
            // Its copy thread still delivers the replies already queued, then ends.
            ::shutdown(m_connection->fd, SHUT_RDWR);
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
        auto connection = std::make_shared<Descriptor>(fd);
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
        if (!writeAll(m_connection->fd, bytes))
            fail(message, lostText);
    }

    // Read from the file every time: the user may have switched it since the last connection.
    static bool accessOn() { return Settings().boolean(QStringLiteral("mcpEnabled")).value_or(false); }

    int connectOrLaunchApp()
    {
        int fd = connectTo(m_socketPath);
        if (fd >= 0)
            return fd;
        // A running copy that isn't listening (access off there, or still starting) would only
        // be asked to quit by a second one.
        if (m_options.launch && !InstanceLock::isHeld())
            m_options.launch();
        for (int i = 0; i < m_options.tries; ++i) {
            std::this_thread::sleep_for(m_options.interval);
            fd = connectTo(m_socketPath);
            if (fd >= 0)
                return fd;
        }
        return -1;
    }

    void fail(const Message& message, const QString& text)
    {
        if (message.method == QLatin1String("tools/call"))
            reply(resultReply(message.id, toolError(text)));
        else
            reply(errorReply(message.id, code::internalError, text));
    }

    void reply(const QJsonObject& reply) { writeLine(m_output->fd, replyLine(reply)); }

    const RelayOptions& m_options;
    std::shared_ptr<Descriptor> m_output;
    const QString m_socketPath;
    std::shared_ptr<Descriptor> m_connection;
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
    options.launch = [program = ownExecutablePath()] { launchInBackground(program); };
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

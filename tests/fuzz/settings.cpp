// The settings file format's reader over arbitrary bytes, then a second reader: a journal's lines
// over the same bytes. What the file reads as writes and reads back the same; a journal read in
// two pieces reads as it does whole.
#include "FuzzSupport.h"

#include "platform/JsonSettingsFormat.h"
#include "platform/SettingsJournal.h"

#include <QBuffer>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::optional<QSettings::SettingsMap> readSettings(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!qf::JsonSettingsFormat::read(device, map))
        return std::nullopt;
    return map;
}

QByteArray writeSettings(const QSettings::SettingsMap& map)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    QF_FUZZ_CHECK(qf::JsonSettingsFormat::write(device, map));
    return bytes;
}

void checkFile(const QByteArray& bytes)
{
    const std::optional<QSettings::SettingsMap> map = readSettings(bytes);
    if (!map)
        return;
    for (const QVariant& value : *map)
        QF_FUZZ_CHECK(qf::JsonSettingsFormat::normalized(value) == value);
    QF_FUZZ_CHECK(readSettings(writeSettings(*map)) == map);
}

// Plain system calls: QFile would allocate a write buffer larger than most inputs on every run.
void writeFile(const QByteArray& path, const QByteArray& bytes, int mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0600);
    QF_FUZZ_CHECK(fd >= 0);
    QF_FUZZ_CHECK(::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size()));
    ::close(fd);
}

struct JournalRead
{
    QString token;
    QHash<QString, QVariantList> items;
    qint64 size = 0;
    friend bool operator==(const JournalRead&, const JournalRead&) = default;
};

JournalRead take(qf::SettingsJournal& journal)
{
    qf::SettingsJournal::Lock lock(journal, false, false);
    QF_FUZZ_CHECK(bool(lock));
    journal.refresh();
    return {journal.token(), journal.items(), journal.size()};
}

void checkJournal(const QByteArray& bytes)
{
    static const QString path = qEnvironmentVariable("QUILLFEN_HOME") + QStringLiteral("/settings.json.journal");
    static const QByteArray file = QFile::encodeName(path);
    writeFile(file, bytes, O_TRUNC);
    qf::SettingsJournal whole(path);
    const JournalRead all = take(whole);

    // Cut where a writer could have been interrupted: after the first half of the bytes.
    const qsizetype cut = bytes.size() / 2;
    writeFile(file, bytes.first(cut), O_TRUNC);
    qf::SettingsJournal pieces(path);
    take(pieces);
    writeFile(file, bytes.sliced(cut), O_APPEND);
    QF_FUZZ_CHECK(take(pieces) == all);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::fuzz::start();
    const QByteArray bytes = qf::fuzz::bytes(data, size);
    checkFile(bytes);
    checkJournal(bytes);
    return 0;
}

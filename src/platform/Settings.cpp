#include "platform/Settings.h"

#include "platform/JsonSettingsFormat.h"
#include "platform/Paths.h"
#include "platform/SettingsJournal.h"
#include "platform/SettingsWriteQueue.h"

#include <QBuffer>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <cmath>

namespace qf {

namespace {

// Names the journal that adds to this state of the file. A fold gives the file a new token, so
// that a journal already folded never counts again, even for an object in this process that
// read it before the fold (the cache of the file is shared by the process, the journal's is not).
// A writer that replaces the file without it (the account wipe clears the file through a bare
// QSettings) leaves any journal without effect.
const QString journalTokenKey = QStringLiteral("$journal");

QString newToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

Settings::Settings()
    : Settings(settingsFilePath())
{
}

Settings::Settings(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, JsonSettingsFormat::format()))
    , m_journal(std::make_unique<SettingsJournal>(filePath + QStringLiteral(".journal")))
{
    // Another process may write the file at any moment: only ever replace it whole.
    m_settings->setAtomicSyncRequired(true);
    // The file is read again under the journal's lock, so that no fold falls between the two.
    SettingsJournal::Lock lock(*m_journal, false, false);
    if (lock) {
        m_settings->sync();
        m_journal->refresh();
    }
}

Settings::~Settings() = default;

QString Settings::filePath() const
{
    return m_settings->fileName();
}

bool Settings::contains(const QString& key) const
{
    if (const std::optional<QVariant> queued = SettingsWriteQueue::pending(filePath(), key))
        return queued->isValid();
    return m_settings->contains(key) || journaled(key);
}

QVariant Settings::value(const QString& key) const
{
    // A value handed to the write queue is the newest one, in the file or not yet.
    if (std::optional<QVariant> queued = SettingsWriteQueue::pending(filePath(), key))
        return *std::move(queued);
    QVariant stored = m_settings->value(key);
    const QVariantList* added = journaled(key);
    if (!added)
        return stored;
    QVariantList list = stored.typeId() == QMetaType::QVariantList ? stored.toList() : QVariantList();
    list.append(*added);
    return list;
}

QString Settings::fileToken() const
{
    return m_settings->value(journalTokenKey).toString();
}

bool Settings::journalApplies() const
{
    return !m_journal->token().isEmpty() && m_journal->token() == fileToken();
}

const QVariantList* Settings::journaled(const QString& key) const
{
    if (m_journal->items().isEmpty())
        return nullptr;
    const auto found = m_journal->items().constFind(key);
    if (found == m_journal->items().cend() || !journalApplies())
        return nullptr;
    return &*found;
}

// Every stored value went through JsonSettingsFormat::normalized(), so the readers below only
// meet the types the file itself gives back.

std::optional<QString> Settings::string(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

std::optional<bool> Settings::boolean(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::Bool)
        return std::nullopt;
    return stored.toBool();
}

std::optional<qint64> Settings::integer(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::LongLong)
        return stored.toLongLong();
    if (stored.typeId() != QMetaType::Double)
        return std::nullopt;
    // A double written with an integral value reads back from the text as an integer, so the
    // in-memory double must read the same way; a fraction or an out-of-range value does not.
    const double number = stored.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (number != std::trunc(number) || number < -limit || number >= limit)
        return std::nullopt;
    return qint64(number);
}

std::optional<double> Settings::number(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Double)
        return stored.toDouble();
    if (stored.typeId() == QMetaType::LongLong)
        return double(stored.toLongLong());
    return std::nullopt;
}

std::optional<QDateTime> Settings::date(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return stored.toDateTime().toUTC();
}

std::optional<QVariantMap> Settings::dictionary(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return stored.toMap();
}

std::optional<QVariantList> Settings::list(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return stored.toList();
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    // Stored in the form a fresh read of the file gives, so that this process and the next
    // one read the same value with the same type.
    const auto stored = JsonSettingsFormat::normalized(value);
    if (!stored) {
        qWarning("Settings: refusing to store %s: a value of type %s (or one inside it) has no stored form",
                 qPrintable(key), value.typeName());
        return;
    }
    forgetJournaled(key);
    m_settings->setValue(key, *stored);
    m_dirty = true;
}

void Settings::remove(const QString& key)
{
    forgetJournaled(key);
    m_settings->remove(key);
    m_dirty = true;
}

// The new value replaces the items appended so far, also those of other processes we haven't
// read yet; it must never be written under them, where a later read would bring them back.
void Settings::forgetJournaled(const QString& key)
{
    if (!m_journal->items().contains(key) && !m_journal->exists())
        return;
    SettingsJournal::Lock lock(*m_journal, true, false);
    if (!lock) {
        m_journal->forget();
        return;
    }
    m_journal->refresh();
    if (m_journal->items().contains(key) && journalApplies())
        m_journal->reset(key);
}

bool Settings::appendToList(const QString& key, const QVariant& item)
{
    const auto json = JsonSettingsFormat::toJson(item);
    if (!json) {
        qWarning("Settings: refusing to add to %s: a value of type %s (or one inside it) has no stored form",
                 qPrintable(key), item.typeName());
        return false;
    }
    bool added = false;
    {
        SettingsJournal::Lock lock(*m_journal, true, true);
        if (lock) {
            m_journal->refresh();
            if (!journalApplies()) {
                // A new journal, or one left by a file since replaced whole: start over for the
                // file as it is now, which first needs a token of its own.
                syncFile();
                if (!journalApplies()) {
                    if (fileToken().isEmpty()) {
                        m_settings->setValue(journalTokenKey, newToken());
                        syncFile();
                    }
                    m_journal->start(fileToken());
                }
            }
            added = journalApplies() && m_journal->append(key, *json);
            if (added && m_journal->size() > SettingsJournal::foldSize)
                foldJournal();
        }
    }
    if (!added) {
        // No journal to be had (no folder yet, say): store the list whole.
        const QVariant stored = value(key);
        QVariantList list = stored.typeId() == QMetaType::QVariantList ? stored.toList() : QVariantList();
        list.append(JsonSettingsFormat::fromJson(*json));
        setValue(key, list);
        sync();
    }
    return true;
}

bool Settings::update(const QString& key, const std::function<QVariant(const QVariant&)>& change)
{
    SettingsJournal::Lock lock(*m_journal, true, true);
    if (!lock) {
        // No journal to be had (no folder yet, say): nothing to lock, a plain read-change-write.
        sync();
        const QVariant changed = change(value(key));
        if (changed.isValid() && !JsonSettingsFormat::normalized(changed)) {
            qWarning("Settings: refusing to store %s: a value of type %s (or one inside it) has no stored form",
                     qPrintable(key), changed.typeName());
            return false;
        }
        setValue(key, changed);
        sync();
        return true;
    }

    syncFile();
    m_journal->refresh();
    QVariant current = fileValue(key);
    if (const QVariantList* added = journaled(key)) {
        QVariantList list = current.typeId() == QMetaType::QVariantList ? current.toList() : QVariantList();
        list.append(*added);
        current = list;
    }
    const QVariant changed = change(current);
    std::optional<QVariant> stored;
    if (changed.isValid()) {
        stored = JsonSettingsFormat::normalized(changed);
        if (!stored) {
            qWarning("Settings: refusing to store %s: a value of type %s (or one inside it) has no stored form",
                     qPrintable(key), changed.typeName());
            return false;
        }
    }
    // The items appended so far are in `current`; the fold below must not add them again.
    if (m_journal->items().contains(key) && journalApplies())
        m_journal->reset(key);
    if (stored)
        m_settings->setValue(key, *stored);
    else
        m_settings->remove(key);
    m_dirty = true;
    foldJournal();
    return true;
}

QVariantMap Settings::snapshot() const
{
    QVariantMap values;
    const QStringList keys = m_settings->allKeys();
    for (const QString& key : keys) {
        if (key != journalTokenKey)
            values.insert(key, value(key));
    }
    if (journalApplies()) {
        const QHash<QString, QVariantList>& items = m_journal->items();
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            values.insert(it.key(), value(it.key()));
    }
    return values;
}

bool Settings::replaceAll(const QVariantMap& values)
{
    QList<std::pair<QString, QVariant>> stored;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() == journalTokenKey || !it.value().isValid())
            continue;
        const auto normal = JsonSettingsFormat::normalized(it.value());
        if (!normal) {
            qWarning("Settings: refusing to store %s: a value of type %s (or one inside it) has no stored form",
                     qPrintable(it.key()), it.value().typeName());
            return false;
        }
        stored.append({it.key(), *normal});
    }

    // The journal's lock, made when missing, keeps every other writer out until the journal,
    // whose items the new file replaces, is gone.
    SettingsJournal::Lock lock(*m_journal, true, true);
    syncFile();
    m_settings->clear();
    for (const auto& [key, value] : std::as_const(stored))
        m_settings->setValue(key, value);
    m_dirty = true;
    syncFile();
    if (m_settings->status() == QSettings::AccessError)
        return false;
    if (lock)
        m_journal->discard();
    else
        m_journal->forget();
    return true;
}

// QSettings keeps its parsed copy of the file while the file's size and time stay the same, and
// the time moves in clock ticks: a write of the same size by another process within one tick
// would go unseen. The text itself is always current. (A malformed file was reported and kept
// aside when QSettings read it; it reads as empty here too.)
QVariant Settings::fileValue(const QString& key) const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return m_settings->value(key);
    QByteArray contents = file.readAll();
    if (contents.isEmpty())
        return QVariant();
    QBuffer text(&contents);
    text.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    if (!JsonSettingsFormat::read(text, map))
        return QVariant();
    return map.value(key);
}

// Under the journal's exclusive lock.
void Settings::foldJournal()
{
    // Pending changes go first, and the file is read as it is now; no other fold can run.
    syncFile();
    m_journal->refresh();
    if (journalApplies() && !m_journal->items().isEmpty()) {
        QList<std::pair<QString, QVariant>> before;
        const QHash<QString, QVariantList> items = m_journal->items();
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const QVariant stored = m_settings->value(it.key());
            before.append({it.key(), stored});
            QVariantList list = stored.typeId() == QMetaType::QVariantList ? stored.toList() : QVariantList();
            list.append(*it);
            m_settings->setValue(it.key(), list);
        }
        before.append({journalTokenKey, m_settings->value(journalTokenKey)});
        m_settings->setValue(journalTokenKey, newToken());
        m_settings->sync();
        if (m_settings->status() == QSettings::AccessError) {
            // The journal still holds the items: take the fold back so that they count once.
            qWarning("Settings: could not write %s", qPrintable(filePath()));
            for (const auto& [key, stored] : std::as_const(before)) {
                if (stored.isValid())
                    m_settings->setValue(key, stored);
                else
                    m_settings->remove(key);
            }
            return;
        }
    }
    m_journal->discard();
}

void Settings::syncFile()
{
    m_settings->sync();
    m_dirty = false;
    if (m_settings->status() == QSettings::AccessError)
        qWarning("Settings: could not write %s", qPrintable(filePath()));
}

bool Settings::sync()
{
    if (m_dirty) {
        SettingsJournal::Lock lock(*m_journal, true, false);
        if (lock) {
            foldJournal();
            return m_settings->status() != QSettings::AccessError;
        }
    }
    // Read under the shared lock: the file and the journal as they were at one moment.
    SettingsJournal::Lock lock(*m_journal, false, false);
    syncFile();
    if (lock)
        m_journal->refresh();
    else
        m_journal->forget();
    return m_settings->status() != QSettings::AccessError;
}

} // namespace qf

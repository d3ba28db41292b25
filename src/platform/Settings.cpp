#include "platform/Settings.h"

#include "platform/JsonSettingsFormat.h"
#include "platform/Paths.h"

#include <QSettings>

#include <cmath>

namespace qf {

Settings::Settings()
    : Settings(settingsFilePath())
{
}

Settings::Settings(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, JsonSettingsFormat::format()))
{
    // Another process may write the file at any moment: only ever replace it whole.
    m_settings->setAtomicSyncRequired(true);
}

Settings::~Settings() = default;

QString Settings::filePath() const
{
    return m_settings->fileName();
}

bool Settings::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QVariant Settings::value(const QString& key) const
{
    return m_settings->value(key);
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
    m_settings->setValue(key, *stored);
}

void Settings::remove(const QString& key)
{
    m_settings->remove(key);
}

void Settings::sync()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError)
        qWarning("Settings: could not write %s", qPrintable(filePath()));
}

} // namespace qf

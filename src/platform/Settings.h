#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QSettings;

namespace qf {

// The user's settings and small caches, one JSON file shared by the application and the
// assistant relay. Each top-level key holds one value; nested dictionaries and lists stay
// whole under their key. Dates round-trip as dates, integers as integers.
//
// Typed reads give nothing when the key is absent or holds a value of another type.
class Settings
{
public:
    Settings(); // over settingsFilePath()
    explicit Settings(const QString& filePath);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QString filePath() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const; // integers read as numbers too
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;

    // An invalid QVariant removes the key. A value with no stored form (see
    // JsonSettingsFormat::toJson) is refused with a warning and changes nothing.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Writes pending changes, merging what other processes wrote to other keys.
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace qf

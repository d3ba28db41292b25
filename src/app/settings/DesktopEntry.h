#pragma once

#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qf {

// The XDG base folders, from the environment or their defaults.
QString xdgConfigHome();
QStringList xdgConfigDirs();
QString xdgDataHome();
QStringList xdgDataDirs();

// One group of a freedesktop key file (a desktop entry or a mimeapps.list), values with
// their string escapes undone.
class DesktopEntry
{
public:
    // The "[Desktop Entry]" group; nothing when the file can't be read.
    static std::optional<DesktopEntry> read(const QString& path);
    static std::optional<DesktopEntry> read(const QString& path, const QString& group);

    QString value(const QString& key) const { return m_values.value(key); }
    bool contains(const QString& key) const { return m_values.contains(key); }
    // key[lang_COUNTRY], else key[lang], else key.
    QString localized(const QString& key, const QLocale& locale) const;

private:
    QMap<QString, QString> m_values;
};

} // namespace qf

#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace qf {

// The assistant clients by the name they gave in the handshake, each with its latest handshake.
using AssistantClients = QMap<QString, QDateTime>;

namespace AssistantSetup {

// The path as one shell word: in single quotes, each quote inside written as '\''.
QString shellQuoted(const QString& path);

// "<tool> mcp add quillfen -- " with the quoted path and " --mcp", for the assistants' command lines.
QString addCommand(const QString& tool, const QString& path);

// The desktop assistant's configuration: two-space indent, " : " between key and value, keys
// sorted, "/" left as it is.
QString desktopConfig(const QString& path);

// "mcpClients" from the settings when it maps names to dates, else none.
AssistantClients loadClients();

// Which clients a row of the pane counts.
enum class Row { claudeCode, codex, claudeDesktop, other };
bool counts(Row row, const QString& client);

// "Connected " and how long ago the latest of the row's clients said hello; nothing without one.
// For the other apps: the latest one's name, " connected " and how long ago.
std::optional<QString> statusText(Row row, const AssistantClients& clients, const QDateTime& now,
                                  const icu::Locale& locale, const icu::TimeZone& zone);

// The date relative to now in the largest calendar unit that differs, with ICU's names for
// the near ones ("yesterday", "last week", "now"), else "3 hours ago".
QString relativeDateText(const QDateTime& date, const QDateTime& now, const icu::Locale& locale,
                         const icu::TimeZone& zone);

} // namespace AssistantSetup
} // namespace qf

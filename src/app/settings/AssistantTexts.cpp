/*
 * Makes the texts that set up an assistant and the ones that tell when it last connected. The
 * set-up texts place the program's path in a shell command or a JSON file, each with its own
 * escaping. For a status, statusText picks the newest client that counts assigns to the row and
 * passes its date to relativeDateText. The time, locale and zone come from the caller; only
 * loadClients reads stored settings.
 */
#include "app/settings/AssistantTexts.h"

#include "platform/Locale.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <unicode/calendar.h>
#include <unicode/reldatefmt.h>

#include <memory>

namespace qf::AssistantSetup {

namespace {

// The first two are looked for anywhere in a client's name, the third must equal it; see counts.
const QString kClaudeCode = QStringLiteral("claude-code");
const QString kCodex = QStringLiteral("codex");
const QString kClaudeDesktop = QStringLiteral("claude-ai");

// Replaces this one handshake name with a readable one; other names are shown as they came.
QString displayName(const QString& client)
{
    if (client == QLatin1String("local-agent-mode-quillfen"))
        return QStringLiteral("Claude (agent mode)");
    return client;
}

// The path as a JSON string, quotes included.
QString jsonString(const QString& text)
{
    // A QJsonDocument holds an array or an object, not a lone string, so the text is wrapped in an
    // array to get Qt's escaping. A path a"b gives ["a\"b"], and dropping the first and last byte
    // leaves "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[" and "]" around the one element.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString shellQuoted(const QString& path)
{
    // replace edits in place, so it works on a copy. For example /opt/o'neil/qf becomes
    // '/opt/o'\''neil/qf': the quote closes, an escaped one follows, and a new one opens.
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// The bare "--" separates the tool's own options from the command to store, so --mcp goes to this
// program.
QString addCommand(const QString& tool, const QString& path)
{
    return tool + QStringLiteral(" mcp add quillfen -- ") + shellQuoted(path) + QStringLiteral(" --mcp");
}

// Only the path varies, and it is escaped by jsonString, so quotes and backslashes in it keep the
// JSON valid.
QString desktopConfig(const QString& path)
{
    // Qt's indented JSON uses four spaces and ": ", so the shape is written here.
    return QStringLiteral("{\n"
                          "  \"mcpServers\" : {\n"
                          "    \"quillfen\" : {\n"
                          "      \"args\" : [\n"
                          "        \"--mcp\"\n"
                          "      ],\n"
                          "      \"command\" : ") +
           jsonString(path) +
           QStringLiteral("\n"
                          "    }\n"
                          "  }\n"
                          "}");
}

AssistantClients loadClients()
{
    const auto date = [](const QVariant& value) -> std::optional<QDateTime> {
        // The type is checked first because toDateTime would also convert a string that reads as a
        // date.
        if (value.typeId() != QMetaType::QDateTime)
            return std::nullopt;
        return value.toDateTime();
    };
    return shapes::map(Settings().value(QStringLiteral("mcpClients")), date).value_or(AssistantClients());
}

// A name holding both "claude-code" and "codex" counts for both rows.
bool counts(Row row, const QString& client)
{
    switch (row) {
    case Row::claudeCode:
        return client.contains(kClaudeCode);
    case Row::codex:
        return client.contains(kCodex);
    case Row::claudeDesktop:
        return client == kClaudeDesktop;
    case Row::other:
        break;
    }
    // The other row takes what the three named rows refuse, so each client counts somewhere. The
    // calls go one level deep, as the named rows return from the switch.
    return !counts(Row::claudeCode, client) && !counts(Row::codex, client) && !counts(Row::claudeDesktop, client);
}

std::optional<QString> statusText(Row row, const AssistantClients& clients, const QDateTime& now,
                                  const icu::Locale& locale, const icu::TimeZone& zone)
{
    auto latest = clients.cend();
    for (auto it = clients.cbegin(); it != clients.cend(); ++it) {
        // The end iterator means none found yet and must be tested before latest is read. With
        // equal dates the first name in the map's key order stays.
        if (counts(row, it.key()) && (latest == clients.cend() || it.value() > latest.value()))
            latest = it;
    }
    if (latest == clients.cend())
        return std::nullopt;
    const QString when = relativeDateText(latest.value(), now, locale, zone);
    // Only this row mixes different clients, so its text names the one meant.
    if (row == Row::other)
        return displayName(latest.key()) + QStringLiteral(" connected ") + when;
    return QStringLiteral("Connected ") + when;
}

QString relativeDateText(const QDateTime& date, const QDateTime& now, const icu::Locale& locale,
                         const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
                                                   status);
    // createInstance takes ownership of the zone it is given, hence the clone of the caller's.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone.clone(), locale, status));
    if (U_FAILURE(status) || !calendar)
        return {};
    // Ordered from the largest unit to the smallest, since the loop stops at the first that
    // differs.
    static constexpr std::pair<UCalendarDateFields, URelativeDateTimeUnit> kUnits[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},  {UCAL_MONTH, UDAT_REL_UNIT_MONTH},   {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},   {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR}, {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    // Each difference moves the calendar on by it, so the next unit counts only the rest.
    calendar->setTime(static_cast<UDate>(date.toMSecsSinceEpoch()), status);
    const auto target = static_cast<UDate>(now.toMSecsSinceEpoch());
    // These values stand when no unit differs, as for dates less than a second apart, and give
    // "now" in English.
    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& [field, relativeUnit] : kUnits) {
        const int32_t difference = calendar->fieldDifference(target, field, status);
        if (U_FAILURE(status))
            return {};
        if (difference != 0) {
            // The difference is positive when now is later, while the formatter wants the past
            // negative. From 14:00 to 17:20 on one day, year to day give 0 and hour gives 3, so -3
            // hours becomes "3 hours ago". From 23:00 to 01:00 the next day no full day has
            // passed, so it is "2 hours ago".
            offset = -difference;
            unit = relativeUnit;
            break;
        }
    }
    icu::UnicodeString text;
    formatter.format(offset, unit, text, status);
    return U_FAILURE(status) ? QString() : toQString(text);
}

} // namespace qf::AssistantSetup

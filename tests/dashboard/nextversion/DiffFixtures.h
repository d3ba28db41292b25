/*
 * Builds version diffs for the tests with little typing: small helpers wrap names and changes into
 * rows and rows into fields, and `sampleDiff()` puts them together into one complete diff. The
 * functions are inline so that several test sources can include them.
 */
#pragma once

#include "rules/VersionDiff.h"

#include <QString>
#include <QStringList>

namespace qf::test {

using Change = Brain::VersionDiff::Change;

inline Brain::VersionDiff::Field field(const QString& name, QList<Brain::VersionDiff::Row> rows)
{
    return {name, std::move(rows)};
}

// `emptied` marks a row whose new value is blank, as the German subtitle below.
inline Brain::VersionDiff::Row row(QStringList names, Change change, bool emptied = false)
{
    return {std::move(names), std::move(change), emptied};
}

// Splits at commas and drops empty parts, so "English (U.S.),German" gives two names and an empty
// string gives none. A name that contains a comma can't be passed this way.
inline QStringList names(const char* joined)
{
    return QString::fromUtf8(joined).split(u',', Qt::SkipEmptyParts);
}

// A version in preparation that touches one description and two languages' keywords.
inline Brain::VersionDiff sampleDiff()
{
    Brain::VersionDiff diff;
    diff.languages = 3;
    diff.removed = {QStringLiteral("Italian")};
    // One field for each shape of change: a single value, a set of words and a list of lines.
    diff.fields = {
        field(QStringLiteral("Subtitle"), {row({QStringLiteral("German")}, Change::value(QStringLiteral("Fix photos fast"), {}), true)}),
        field(QStringLiteral("Keywords"),
              {row(names("English (U.S.),German"), Change::words({QStringLiteral("old")}, {QStringLiteral("retouch"), QStringLiteral("restore")}))}),
        field(QStringLiteral("Description"),
              {row({QStringLiteral("English (U.S.)")},
                   Change::lines({QStringLiteral("Fix your photos in one tap."), QStringLiteral("No account needed.")},
                                 {QStringLiteral("Fix and restore photos in one tap."), QStringLiteral("Works offline."),
                                  QStringLiteral("Share straight to your albums.")}))}),
    };
    diff.unchanged = {QStringLiteral("Name"), QStringLiteral("Promotional text")};
    return diff;
}

} // namespace qf::test

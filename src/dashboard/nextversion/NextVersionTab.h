#pragma once

#include <QDateTime>
#include <QString>

#include <unicode/locid.h>
#include <unicode/timezone.h>

class QWidget;

namespace qf {

class DashboardState;

// "Listing read at 3:41 PM · the refresh button at the top right reads it again", the time in
// the locale's short style and the zone given.
QString listingFreshnessText(const QDateTime& readAt, const icu::Locale& locale, const icu::TimeZone& zone);

// The Next version tab of an app: how fresh the listing is, what the version in preparation
// addresses, strays to remove before submitting, the user's note and the listing diff; without
// a version, what a next one could fix or an empty state.
QWidget* nextVersionTab(DashboardState& state, const QString& appleID, QWidget* parent = nullptr);

// The note section of a version: a heading, the note editor and what the note is for.
QWidget* releaseNoteSection(DashboardState& state, const QString& version, const QString& versionID,
                            QWidget* parent = nullptr);

} // namespace qf

#pragma once

#include "platform/Locale.h"
#include "rules/ListingPage.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <unicode/locid.h>

// What changed on the store page between two page sets of one app: the version in preparation
// against the live one, or a release against the release before it.

namespace qf {

namespace Brain {

struct VersionDiff {
    struct Change {
        enum class Kind { words, lines, value };

        Kind kind = Kind::value;
        QStringList removed; // words and lines: taken out, in the old order
        QStringList added;   // words and lines: put in, in the new order
        QString old;         // value: the older page's text
        QString new_;        // value: the newer page's text

        static Change words(QStringList removed, QStringList added);
        static Change lines(QStringList removed, QStringList added);
        static Change value(QString old, QString new_);

        friend bool operator==(const Change&, const Change&) = default;
    };

    struct Row {
        QStringList names; // display names of the languages sharing the change; none for a category
        Change change;
        bool emptied = false; // the newer side left empty what the older side had

        friend bool operator==(const Row&, const Row&) = default;
    };

    struct Field {
        QString name;
        QList<Row> rows;

        friend bool operator==(const Field&, const Field&) = default;
    };

    QStringList added;   // display names of languages only the newer set has, ascending
    QStringList removed; // display names of languages only the older set has, ascending
    QList<Field> fields;
    QStringList unchanged; // labels of the fields compared and found equal
    int languages = 0;     // languages in both sets

    // Added and removed languages plus every row of every field.
    static int changeCount(const QStringList& added, const QStringList& removed, const QList<Field>& fields);
    // "keywords in German, description in 3 languages, primary category, 2 new languages";
    // empty when nothing changed.
    static QString summaryParts(const QStringList& added, const QStringList& removed, const QList<Field>& fields);

    int changeCount() const { return changeCount(added, removed, fields); }
    QString summary() const { return summaryParts(added, removed, fields); }

    friend bool operator==(const VersionDiff&, const VersionDiff&) = default;
};

// Categories are (primary id, secondary id), "" for none; they are compared only when both lists
// hold two entries and the sets share a language.
VersionDiff versionDiff(const PageSet& older, const PageSet& newer, const std::optional<QStringList>& olderCategories,
                        const std::optional<QStringList>& newerCategories, const icu::Locale& locale = userLocale());

} // namespace Brain

// "2 iPhone screenshots, 1 iPad screenshot, 1 video": the largest count of each family; "none,
// shows the primary language's" when the page has none of its own.
QString assetSummary(const QMap<QString, qint64>& assets);

// The lines of a text, each trimmed of spaces and tabs, empty ones dropped.
QStringList textLines(const QString& text);

// The lines a shortest edit script takes out of `old` and puts into `changed`, each in its own
// order; where two scripts are as short, the deletion comes first.
struct LineDifference {
    QStringList removed;
    QStringList added;

    bool isEmpty() const { return removed.isEmpty() && added.isEmpty(); }
};
LineDifference lineDifference(const QStringList& old, const QStringList& changed);

// The only name, else the count and " languages".
QString namedLanguagesText(const QStringList& names);

} // namespace qf

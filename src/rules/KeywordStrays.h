#pragma once

#include "platform/Locale.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <unicode/locid.h>
#include <utility>

// Stray characters in a version's store texts, for the check before it is submitted.

namespace qf {

// A keyword text read as App Store Connect reads it: entries between commas, trimmed.
struct KeywordList {
    QStringList unique;   // the first of each entry, ignoring case
    QStringList repeated; // every later one, as written there
    qsizetype junk = 0;   // characters that are no part of an entry or a separating comma
};

KeywordList splitKeywordList(const QString& keywords);

// A run of white space in words: "a tab, 2 line breaks, and 2 spaces".
QString whitespacePhrase(QStringView run, const icu::Locale& locale = userLocale());

namespace Brain {

// One kind of stray in one text field, with every language that has exactly it.
struct Stray {
    QStringList languages; // display names, in identifier order
    QString field;         // "Subtitle", "Keywords" …
    std::optional<bool> start; // true: at the start; false: at the end; absent: inside the keywords
    QString what;

    // "Subtitle in German and French ends with a space."
    QString sentence(const icu::Locale& locale = userLocale()) const;

    friend bool operator==(const Stray&, const Stray&) = default;
};

// Locale identifier → (label, text) pairs in the order they are checked.
using LabelledTexts = QMap<QString, QList<std::pair<QString, QString>>>;

// The strays of every language of either table, in the order first found.
QList<Stray> strays(const LabelledTexts& texts, const QMap<QString, QString>& keywords,
                    const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace qf::Brain {

// One searchable text field of one store language.
struct SearchField {
    int limit = 0; // characters: 30 for a subtitle, 100 for keywords
    QString text;
    QStringList repeated; // keyword entries the name or subtitle already covers
    QStringList doubled;  // later occurrences of an entry, as written
    qint64 junk = 0;      // keyword characters outside the clean comma-separated list

    friend bool operator==(const SearchField&, const SearchField&) = default;
};

// One store language of an app with search words left idle.
struct SearchLanguage {
    QString locale;
    QString name;                   // display name of the locale
    std::optional<QString> country; // display name of its region
    qint64 downloads = 0;
    std::optional<SearchField> subtitle; // absent without store information for the locale
    SearchField keywords;
    double perWord = 7; // expected characters per word, separator included

    friend bool operator==(const SearchLanguage&, const SearchLanguage&) = default;
};

} // namespace qf::Brain

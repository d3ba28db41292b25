#pragma once

#include "insight/Comparison.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qf::Brain {

// The keyword change of one release and what followed it.
struct ListingChange {
    // One store language's keyword change.
    struct Language {
        QString title; // "German (Germany) keywords, 2.0 → 2.1"
        QString name;
        QStringList removed; // entries of the previous version, as written then
        QStringList added;   // new entries, as written now
        QString locale;
    };

    QString version;
    QString previous;
    Comparison comparison;
    QList<Language> languages;
};

} // namespace qf::Brain

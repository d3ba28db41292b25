#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qf::Brain {

// The stores of one language whose keyword lists copy another store's.
struct KeywordOverlap {
    struct Store {
        QString name; // display name of the store's locale
        qint64 downloads = 0;
        QString twin;        // display name of the locale it copies
        QStringList shared;  // its entries the twin also has, ignoring case
        QStringList own;     // its other entries
        QString locale;

        friend bool operator==(const Store&, const Store&) = default;
    };

    QString language;
    QList<Store> stores;

    friend bool operator==(const KeywordOverlap&, const KeywordOverlap&) = default;
};

} // namespace qf::Brain

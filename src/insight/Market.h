#pragma once

#include <QString>
#include <QtGlobal>

namespace qf::Brain {

// One country of an app's downloads, with whether its store language has a page.
struct Market {
    QString country; // its name in the user's language, else the code
    qint64 downloads = 0;
    double share = 0; // of the app's downloads from every country
    QString language; // the name of the country's store language
    bool covered = false;
    QString code; // two-letter region code

    friend bool operator==(const Market&, const Market&) = default;
};

} // namespace qf::Brain

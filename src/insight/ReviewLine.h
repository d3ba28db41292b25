#pragma once

#include <QString>
#include <QtGlobal>

namespace qf::Brain {

// One review as shown under a suggestion.
struct ReviewLine {
    qint64 stars = 0;
    QString title;
    QString body;
    QString country; // the territory's name in the user's language, else its stored code
    QString day;

    friend bool operator==(const ReviewLine&, const ReviewLine&) = default;
};

} // namespace qf::Brain

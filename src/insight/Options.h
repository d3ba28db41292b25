#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qf::Brain {

// The choices a suggestion offers, with a headline figure that goes with them.
struct Options {
    struct Option {
        QString id;
        QString title;
        QString fits; // when this choice fits
        std::optional<QString> how;

        friend bool operator==(const Option&, const Option&) = default;
    };

    std::optional<QString> number; // already formatted
    std::optional<QString> caption; // what the number counts
    QList<Option> options;

    friend bool operator==(const Options&, const Options&) = default;
};

} // namespace qf::Brain

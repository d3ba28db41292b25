#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace qf::Brain {

// Measured values of two periods (or two groups) side by side.
struct Comparison {
    struct Metric {
        QString label;
        double before = 0;
        double after = 0;
        // Renders either value; the code that fills the metric picks the formatter.
        std::function<QString(double)> text;
        bool higherIsBetter = true;

        // text(value), or a plain number when no formatter was set.
        QString render(double value) const;
    };

    QString beforeLabel;
    QString afterLabel;
    QList<Metric> metrics;
};

} // namespace qf::Brain

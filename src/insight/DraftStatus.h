#pragma once

#include <QString>
#include <QStringList>

namespace qf::Brain {

// How the version in preparation stands against one listing suggestion.
struct DraftStatus {
    QString version;
    QString state; // in plain words
    int left = 0;  // items still open
    int of = 1;    // items the suggestion has, at least 1
    QStringList open; // the open parts; empty when the suggestion counts subjects

    friend bool operator==(const DraftStatus&, const DraftStatus&) = default;
};

} // namespace qf::Brain

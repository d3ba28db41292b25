#pragma once

#include "dashboard/nextversion/VersionDiffRows.h"
#include "ui/widgets/CardFrame.h"

#include <QSet>
#include <QString>

class QGridLayout;
class QVBoxLayout;

namespace qf {

class FlatRowButton;

// The card that tells what changed in a version's store listing against another side: a header
// that folds the table, and rows whose changed lines unfold one by one.
class VersionDiffView : public CardFrame
{
    Q_OBJECT

public:
    VersionDiffView(const Brain::VersionDiff& diff, const QString& version, const QString& before, bool open,
                    QWidget* parent = nullptr);

    // A new comparison keeps what is open, by position.
    void setDiff(const Brain::VersionDiff& diff);
    const VersionDiffRows& rows() const { return m_rows; }

    bool isOpen() const { return m_open; }
    void toggle();
    const QSet<int>& openRows() const { return m_openRows; }
    void toggleRow(int index);

    FlatRowButton* header() const { return m_header; }

private:
    void buildHeader();
    void buildBody();
    void addRow(QGridLayout* grid, int& gridRow, int index);

    VersionDiffRows m_rows;
    QString m_version;
    QString m_before;
    bool m_open;
    QSet<int> m_openRows;
    QVBoxLayout* m_column;
    FlatRowButton* m_header = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace qf

#pragma once

#include <QWidget>

namespace qf {

// A group of labels and bars that assistive tools read as one element: its accessible name
// stands for everything inside, and the pieces themselves are not offered.
class EvidenceBlock : public QWidget
{
    Q_OBJECT

public:
    explicit EvidenceBlock(QWidget* parent = nullptr);
};

} // namespace qf

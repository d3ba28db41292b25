#pragma once

#include <QWidget>

namespace qf {

// What the detail shows while the very first sync runs. For now only its title line.
class FirstSyncView : public QWidget
{
    Q_OBJECT

public:
    explicit FirstSyncView(QWidget* parent = nullptr);
};

} // namespace qf

#pragma once

#include <QString>
#include <QWidget>

namespace qf {

// A page of the main window whose screens come later: its title on the window's background.
class StandInPage : public QWidget
{
    Q_OBJECT

public:
    StandInPage(const QString& title, const QSize& minimum, QWidget* parent = nullptr);
};

} // namespace qf

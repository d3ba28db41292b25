#pragma once

#include <QMainWindow>

namespace qf {

// The main window: the root view under a menu bar whose "Quillfen" menu opens Settings and quits.
// Closing it destroys it; the application keeps running.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* content, QWidget* parent = nullptr);

signals:
    void settingsRequested();
    // The first time the window shows.
    void firstShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

} // namespace qf

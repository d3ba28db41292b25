#pragma once

#include "dashboard/DashboardToolbar.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QTimer;

namespace qf {

class DashboardState;

// The main window: the root view under a menu bar whose "Quillfen" menu opens Settings and quits.
// Closing it destroys it; the application keeps running.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* content, QWidget* parent = nullptr);

    // The dashboard whose history the "Go" menu and the toolbar step through; none disables both
    // steps and takes the toolbar away.
    void setNavigation(DashboardState* dashboard);
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    // The toolbar over the dashboard, or null without one.
    DashboardToolbar* toolbar() const { return m_toolbar; }

    // The smallest size that shows the whole content, toolbar included, within the screen's
    // available area.
    QSize contentMinimum() const;
    // Before the first show: the frame and maximised state of the last run, brought onto a
    // screen and cut to its room, unless they are smaller than the content's minimum; else a
    // size that holds the content, centred; never larger than the screen's available area.
    void placeAtStart();
    // Keeps the frame and maximised state in the settings file for the next run.
    void rememberPlace();

    static inline const QString kGeometryKey = QStringLiteral("mainWindowGeometry");

signals:
    void settingsRequested();
    // Each time the window is shown: a copy that hands over to this one waits for it.
    void shown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateGoMenu();
    void holdContent();
    bool restoreSaved(QSize minimum);
    QRect availableArea() const;

    QAction* m_back;
    QAction* m_forward;
    QPointer<DashboardState> m_navigation;
    QPointer<DashboardToolbar> m_toolbar;
    QTimer* m_saveTimer;
    bool m_placed = false;
};

} // namespace qf

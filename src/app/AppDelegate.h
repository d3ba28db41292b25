#pragma once

#include <QObject>

namespace qf {

// Applies the stored appearance before the first window and, at quit, puts back the settings a
// demo opened from Settings saved away.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);

    // The will-terminate step; also run by the application's aboutToQuit.
    static void willTerminate();
};

} // namespace qf

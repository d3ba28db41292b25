// Leaves the main window's frame in the settings file as a run on another screen would: shows
// a main window at "x y width height" (and maximised when "maximized" follows), then closes it.
// The screen comes from the offscreen platform's configuration, the settings file from
// QUILLFEN_HOME; both are the caller's.

#include "app/MainWindow.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5) {
        std::fputs("usage: save-window-frame x y width height [maximized]\n", stderr);
        return 2;
    }
    auto* window = new qf::MainWindow(new QLabel(QStringLiteral("content")));
    window->placeAtStart();
    window->setGeometry(arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt(), arguments[4].toInt());
    window->show();
    if (arguments.size() > 5 && arguments[5] == QLatin1String("maximized"))
        window->showMaximized();
    QCoreApplication::processEvents();
    const bool maximised = window->isMaximized();
    // Closing writes the frame; the window goes with it.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return arguments.size() > 5 && !maximised ? 1 : 0;
}

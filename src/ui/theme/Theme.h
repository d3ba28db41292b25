#pragma once

#include <QObject>
#include <QPalette>

class QApplication;

namespace qf {

// Which of the palette's two values every screen uses. Qt has no colours that follow the
// appearance by themselves, so widgets read Palette while painting and a change repaints
// every window.
class Theme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    static Theme& instance();

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // Fusion with a palette made from our colours, rebuilt whenever the appearance changes.
    static void install(QApplication& app);
    static QPalette makePalette(bool dark);

signals:
    void darkChanged(bool dark);

private:
    Theme() = default;
    bool m_dark = false;
};

} // namespace qf

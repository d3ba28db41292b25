#pragma once

#include <QEasingCurve>
#include <QObject>

namespace qf {

// Durations of the kit's transitions. Widgets have no springs: each becomes an ease-out curve
// as long as the spring's response.
namespace Animation {
inline constexpr int hoverMs = 180;
inline constexpr int pressMs = 100;
inline constexpr int slideMs = 300;
// A highlight that goes away fades out over this long.
inline constexpr int fadeOutMs = 600;
inline QEasingCurve curve() { return QEasingCurve(QEasingCurve::OutCubic); }
} // namespace Animation

// The desktop's wish for less motion. The application shell sets it; widgets read it and
// change at once while it is on.
class Motion : public QObject
{
    Q_OBJECT

public:
    static Motion& instance();
    static bool reduced() { return instance().m_reduced; }
    static void setReduced(bool reduced);

    // The duration to animate with: 0 under reduce motion.
    static int duration(int ms) { return reduced() ? 0 : ms; }

signals:
    void reducedChanged(bool reduced);

private:
    Motion() = default;
    bool m_reduced = false;
};

} // namespace qf

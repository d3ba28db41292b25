/*
 * Keeps one reduce-motion flag for the process, in an object never destroyed, and signals only
 * real changes.
 */
#include "ui/theme/Motion.h"

namespace qf {

Motion& Motion::instance()
{
    static Motion* motion = new Motion;
    return *motion;
}

void Motion::setReduced(bool reduced)
{
    Motion& m = instance();
    if (m.m_reduced == reduced)
        return;
    m.m_reduced = reduced;
    emit m.reducedChanged(reduced);
}

} // namespace qf

#pragma once

#include "dashboard/release/AcquisitionModel.h"

#include <QList>
#include <QWidget>

namespace qf {

// ACQUISITION JOURNEY: the header and a card of the release's store metrics left to right in
// journey order, a caret between steps, each step as wide as the others.
class AcquisitionJourney : public QWidget
{
    Q_OBJECT

public:
    explicit AcquisitionJourney(const QList<JourneyStepTexts>& steps, QWidget* parent = nullptr);

    // The steps' columns, in order.
    const QList<QWidget*>& steps() const { return m_steps; }

private:
    QList<QWidget*> m_steps;
};

// One step: a caret when position is above 0, then the title and numbers column.
struct JourneyStepViews
{
    QWidget* caret = nullptr;
    QWidget* column = nullptr;
};

JourneyStepViews journeyStep(int position, const JourneyStepTexts& step);

} // namespace qf

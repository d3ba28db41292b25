#pragma once

#include "dashboard/suggestions/EvidenceIcons.h"
#include "insight/Options.h"

#include <QWidget>

namespace qf {

// The icon of an option, by its id exactly; the gift for any id not known.
EvidenceIcon optionIcon(const QString& id);

// A headline figure and a card for each way the user can act.
class OptionsView : public QWidget
{
    Q_OBJECT

public:
    explicit OptionsView(Brain::Options options, QWidget* parent = nullptr);

private:
    QWidget* optionCard(const Brain::Options::Option& option, QWidget* parent);

    Brain::Options m_options;
};

} // namespace qf

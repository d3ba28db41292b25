#pragma once

#include "insight/FixResults.h"
#include "platform/Locale.h"

#include "dashboard/suggestions/EvidenceBlock.h"

#include <optional>

#include <unicode/locid.h>

namespace qf {

// "Addressed: ", "Went away after <version>: " (or "a new version") or "Went away on its own: ".
QString fixHeadline(const Brain::FixResult& result);

// When and how it went, then " · measured" or " · measured from <date>" when a measurement
// exists or is due.
QString fixDateLine(const Brain::FixResult& result, const icu::Locale& locale = userLocale());

// The interpreting sentence, else the too-early sentence while the first week is still to come.
std::optional<QString> fixClosingText(const Brain::FixResult& result, const icu::Locale& locale = userLocale());

// One suggestion that went away: how, when, the measured change and what it means.
class FixResultView : public EvidenceBlock
{
    Q_OBJECT

public:
    explicit FixResultView(Brain::FixResult result, const icu::Locale& locale = userLocale(),
                           QWidget* parent = nullptr);

    bool addressed() const { return m_result.how == Brain::Resolution::addressed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Brain::FixResult m_result;
};

} // namespace qf

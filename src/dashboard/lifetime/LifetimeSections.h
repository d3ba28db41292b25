#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace qf {

class CardFrame;
class PlainLabel;

// The caption above a section's panel: the upper-case title, then optionally a subtitle
// beginning "· " and an info button with the section's explanation.
QWidget* sectionCaption(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                        const std::optional<QString>& info = std::nullopt);

// The panel under a caption: the card's frame on the surface at half opacity, 16 of padding.
CardFrame* sectionPanel();

// A text in the detail font and secondary ink.
PlainLabel* secondaryLabel(const QString& text, const char* name);

} // namespace qf

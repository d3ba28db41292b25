#pragma once

#include "ui/widgets/PlainLabel.h"

namespace qf {

// A plain label that asks for the width of its text on one line (up to its maximum width) and
// wraps only when given less. A word-wrapping QLabel alone asks for an arbitrary narrower
// width, so a centred one wraps even where the line would fit.
class WrappingLabel : public PlainLabel
{
    Q_OBJECT

public:
    explicit WrappingLabel(const QString& text = {}, FontRole role = FontRole::text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
};

} // namespace qf

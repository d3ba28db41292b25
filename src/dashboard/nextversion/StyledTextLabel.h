#pragma once

#include "dashboard/nextversion/VersionDiffRows.h"
#include "ui/theme/Fonts.h"

#include <QWidget>

namespace qf {

// Plain text that wraps, in one colour, optionally struck through in another colour, which
// the stock labels can't draw: the strike line always takes the text's colour there.
class StyledTextLabel : public QWidget
{
    Q_OBJECT

public:
    StyledTextLabel(const StyledText& text, FontRole role, PaletteColor fallback, QWidget* parent = nullptr);

    const StyledText& styledText() const { return m_text; }
    QString text() const { return m_text.text; }
    // The colour painted: the text's own, else the fallback.
    PaletteColor textColor() const { return m_text.color.value_or(m_fallback); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyledText m_text;
    PaletteColor m_fallback;
};

} // namespace qf

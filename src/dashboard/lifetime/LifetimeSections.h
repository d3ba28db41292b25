#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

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

// A flag drawn from an image made once per flag, font, colour and pixel ratio. Colour flags are
// bitmap glyphs that the text layout decodes again each time it measures them, which made the
// page's lists of countries slow to lay out; the image keeps what the text would draw.
class FlagImage : public QWidget
{
public:
    FlagImage(const QString& flag, const QFont& font, QWidget* parent = nullptr);

    const QString& flag() const { return m_flag; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image(qreal ratio) const;

    QString m_flag;
};

} // namespace qf

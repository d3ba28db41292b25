#pragma once

#include "overview/BriefLines.h"
#include "ui/widgets/CardFrame.h"

#include <QAbstractButton>
#include <QDateTime>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace qf {

// One line of the brief: its icon and its text, which wraps, as one flat button that grows from
// its leading edge under the pointer. Disabled when the line opens no app.
class BriefRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit BriefRow(BriefLine line, QWidget* parent = nullptr);

    const BriefLine& line() const { return m_line; }
    qreal currentScale() const { return m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qreal textWidth(int width) const;
    void refresh(int durationMs);

    BriefLine m_line;
    bool m_hovered = false;
    qreal m_scale = 1.0;
    QVariantAnimation* m_animation;
};

// "SINCE YOU LAST LOOKED": the brief's lines on a faint teal card. A click on a line with an
// app opens that app on the line's tab.
class BriefCard : public CardFrame
{
    Q_OBJECT

public:
    BriefCard(const QList<BriefLine>& lines, const std::optional<QDateTime>& seenAt,
              std::function<void(const Destination&)> open, QWidget* parent = nullptr);

    // "SINCE YOU LAST LOOKED", with " · " and the day of the last look when there was one.
    static QString heading(const std::optional<QDateTime>& seenAt, const icu::Locale& locale = userLocale());

    QList<BriefRow*> rows() const;
};

} // namespace qf

#pragma once

#include "insight/Suggestion.h"
#include "overview/OverviewPieces.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

// The overview's header text and its sections of app tiles.

namespace qf {

// "Portfolio · <period> · <n> apps with sales", "1 app with sales" for one.
QString titleRowText(const PortfolioOverview& overview);

// One tile per finding whose app is still stored, captioned with its suggestions and how many
// of them are new.
QList<AppCaption> needsALookItems(const QList<Finding>& findings, const Rows<TrackedApp>& apps,
                                  const QHash<QString, int>& newSuggestions);

// The apps known to sell nothing; an app whose flag was never set is not one of them.
QList<AppCaption> freeAppItems(const Rows<TrackedApp>& apps);

// A section title over the app tiles in a card.
QWidget* appSection(const QString& title, const QString& subtitle, const QList<QWidget*>& tiles);

// The headline's font, lines and whether its last line was cut.
struct HeadlineFit
{
    QFont font;
    QStringList lines;
    bool elided = false;
};

// The largest font from the full size down to minScale of it, in steps, at which the text
// takes at most maxLines lines at the width; at the smallest the last line is elided.
HeadlineFit fitHeadline(const QString& text, const QFont& font, qreal width, int maxLines = 2,
                        qreal minScale = 0.85);

// The overview's headline sentence: two lines always reserved, shrinking before it cuts, and
// cross-fading to a new sentence.
class HeadlineLabel : public QWidget
{
    Q_OBJECT

public:
    explicit HeadlineLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    static QFont baseFont();
    HeadlineFit currentFit() const { return fitHeadline(m_text, baseFont(), width()); }
    // 1 once the new sentence shows fully.
    qreal fadeProgress() const { return m_progress; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintText(QPainter& p, const QString& text, qreal opacity) const;

    QString m_text;
    QString m_old;
    qreal m_progress = 1.0;
    class QVariantAnimation* m_fade;
};

} // namespace qf

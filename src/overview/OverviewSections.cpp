/*
 * Writes the overview's header line, chooses the apps and captions for its tile sections, and
 * draws the headline. The item functions only produce captions; the tiles are made elsewhere and
 * appSection lays them out in a card. The headline keeps no cached layout: each paint fits the
 * text again at the current width, so a resize needs no extra step. During a fade it holds two
 * sentences, and one progress value sets the opacity of both.
 */
#include "overview/OverviewSections.h"

#include "insight/Formatters.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/AdaptiveGridLayout.h"

#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace qf {
namespace {

constexpr int kFadeMs = 200;
constexpr qreal kShrinkStep = 0.05;

// The lines of text at a width, as a text layout breaks them.
QStringList breakLines(const QString& text, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // A single word wider than the line is broken inside instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what breaks the line, so it has to come before the start and length
        // are read.
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

QString titleRowText(const PortfolioOverview& overview)
{
    const qsizetype count = overview.apps.size();
    return QStringLiteral("Portfolio · ") + overview.periodLabel + QStringLiteral(" · ") +
           (count == 1 ? QStringLiteral("1 app with sales")
                       : groupedWholeNumber(count) + QStringLiteral(" apps with sales"));
}

QList<AppCaption> needsALookItems(const QList<Finding>& findings, const Rows<TrackedApp>& apps,
                                  const QHash<QString, int>& newSuggestions)
{
    QHash<QString, std::shared_ptr<const TrackedApp>> byID;
    for (const auto& app : apps) {
        // The first of several rows with the same id is kept, and the later ones are ignored.
        if (!byID.contains(app->appleID))
            byID.insert(app->appleID, app);
    }
    QList<AppCaption> items;
    for (const Finding& finding : findings) {
        // A missing id gives a null pointer, which drops findings for apps that are no longer
        // stored.
        const auto app = byID.value(finding.appleID);
        if (!app)
            continue;
        const qsizetype count = finding.suggestions.size();
        QString caption = count == 1 ? QStringLiteral("1 suggestion")
                                     : groupedWholeNumber(count) + QStringLiteral(" suggestions");
        // An app without an entry counts as 0 new, and the second part is left out. With 14
        // suggestions and 3 new the caption is "14 suggestions · 3 new".
        if (const int fresh = newSuggestions.value(finding.appleID); fresh >= 1)
            caption += QStringLiteral(" · ") + groupedWholeNumber(fresh) + QStringLiteral(" new");
        items.append({app, caption});
    }
    return items;
}

QList<AppCaption> freeAppItems(const Rows<TrackedApp>& apps)
{
    QList<AppCaption> items;
    for (const auto& app : apps) {
        // This must stay a comparison with false. On an unset optional flag it does not hold,
        // whereas a negation would pick exactly the unset ones and drop those set to false.
        if (app->monetized == false)
            items.append({app, QStringLiteral("Nothing on sale")});
    }
    return items;
}

QWidget* appSection(const QString& title, const QString& subtitle, const QList<QWidget*>& tiles)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(sectionTitle(title, subtitle));
    auto* gridHolder = new QWidget;
    auto* grid = new AdaptiveGridLayout(gridHolder);
    grid->setMinimumColumnWidth(120);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    grid->setTopAligned(true);
    // Tiles keep the caller's order. An empty list still produces the title over an empty card.
    for (QWidget* tile : tiles)
        grid->addWidget(tile);
    column->addWidget(cardStyle(gridHolder));
    return section;
}

HeadlineFit fitHeadline(const QString& text, const QFont& font, qreal width, int maxLines, qreal minScale)
{
    // Rounding guards against binary fractions: (1.0 - 0.9) / 0.05 comes out just under 2, and
    // cutting it off would lose a step. The default 0.85 gives 3 steps, so four sizes are tried.
    const int steps = int(std::round((1.0 - minScale) / kShrinkStep));
    HeadlineFit fit;
    for (int step = 0; step <= steps; ++step) {
        // The last step uses minScale itself, so the smallest size is right even when the range is
        // not a multiple of the step. A font of 30 pixels is tried at 30, 28, 27 and 25. The font
        // must have a pixel size; one set in points reports -1 and would end up at 1 pixel.
        const qreal scale = step == steps ? minScale : 1.0 - step * kShrinkStep;
        QFont scaled = font;
        scaled.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
        fit.font = scaled;
        fit.lines = breakLines(text, scaled, width);
        if (fit.lines.size() <= maxLines)
            return fit;
    }
    // Even the smallest size needs more lines: the last one shown takes the rest, cut short.
    QStringList kept = fit.lines.mid(0, maxLines - 1);
    // The lines are consecutive slices that keep their own spaces, so they are joined with nothing
    // between them. With 4 lines and a limit of 2, the first is kept and the other three become
    // one elided line. maxLines must be at least 1.
    const QString rest = fit.lines.mid(maxLines - 1).join(QString()).simplified();
    kept.append(QFontMetricsF(fit.font).elidedText(rest, Qt::ElideRight, width));
    fit.lines = kept;
    fit.elided = true;
    return fit;
}

HeadlineLabel::HeadlineLabel(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("headline"));
    // The ignored width keeps a long sentence from widening the page. The fixed height means a new
    // or shrunken sentence never moves what is below it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setAccessibleName(text);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
}

QFont HeadlineLabel::baseFont()
{
    QFont font = Fonts::display();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return font;
}

void HeadlineLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    // The previous sentence becomes the old one even if it was still fading in. Changing A to B
    // and then to C halfway shows B at full strength, fading out, and A disappears at once.
    m_old = m_text;
    m_text = text;
    setAccessibleName(text);
    m_fade->stop();
    const int duration = Motion::duration(kFadeMs);
    // With no duration, or while hidden, the label jumps to the end state, in which the old
    // sentence has opacity 0 and is skipped.
    if (duration == 0 || !isVisible()) {
        m_progress = 1.0;
    } else {
        m_progress = 0.0;
        m_fade->setDuration(duration);
        m_fade->start();
    }
    update();
}

QSize HeadlineLabel::sizeHint() const
{
    return {200, int(std::ceil(2 * QFontMetricsF(baseFont()).lineSpacing()))};
}

QSize HeadlineLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void HeadlineLabel::paintText(QPainter& p, const QString& text, qreal opacity) const
{
    if (opacity <= 0 || text.isEmpty())
        return;
    // Each sentence is fitted on its own, so the two can have different sizes during a fade.
    const HeadlineFit fit = fitHeadline(text, baseFont(), width());
    const QFontMetricsF fm(fit.font);
    p.setOpacity(opacity);
    p.setFont(fit.font);
    // drawText takes the baseline, so the first line starts one ascent below the top.
    qreal y = fm.ascent();
    for (const QString& line : fit.lines) {
        p.drawText(QPointF(0, y), line.trimmed());
        y += fm.lineSpacing();
    }
}

void HeadlineLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Palette::ink());
    paintText(p, m_old, 1.0 - m_progress);
    paintText(p, m_text, m_progress);
}

} // namespace qf

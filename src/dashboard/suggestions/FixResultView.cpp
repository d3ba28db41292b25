/*
 * Turns one fix result into a headline, a date line and an optional closing text, set beside an
 * icon, with the comparison before the closing when there is one. The free functions build the
 * strings; the constructor puts them into labels and gathers the same strings, in reading order,
 * into one accessible name. The children are made once at construction, and painting adds only the
 * tinted box behind them.
 */
#include "dashboard/suggestions/FixResultView.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceIcons.h"
#include "insight/Formatters.h"
#include "setup/WrappingLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace qf {

QString fixHeadline(const Brain::FixResult& result)
{
    switch (result.how) {
    case Brain::Resolution::addressed:
        return QStringLiteral("Addressed: ");
    case Brain::Resolution::afterRelease:
        return QStringLiteral("Went away after ") + result.version.value_or(QStringLiteral("a new version")) +
               QStringLiteral(": ");
    // Leaves the switch for the return below, which also serves any value without a case of its
    // own, so each path returns a text.
    case Brain::Resolution::onItsOwn:
        break;
    }
    return QStringLiteral("Went away on its own: ");
}

QString fixDateLine(const Brain::FixResult& result, const icu::Locale& locale)
{
    // The line's two dates read together.
    QStringList days{result.day};
    // The second date is added under the same condition that later reads dates[1]: lands set and
    // no comparison. The two must change together, or that index would run past the list.
    if (result.lands && !result.comparison)
        days.append(*result.lands);
    const QStringList dates = screenDates(days, currentTime(), locale);
    const QString& date = dates[0];
    QString line;
    if (result.how == Brain::Resolution::addressed) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the version text
        // would stay as it is.
        line = result.version ? QStringLiteral("Change seen in %1, live since %2").arg(*result.version, date)
                              : QStringLiteral("Done on ") + date;
    } else {
        line = result.version ? QStringLiteral("%1 live since %2 \u00B7 no related change seen").arg(*result.version, date)
                              : QStringLiteral("Gone since %1 \u00B7 no related change seen").arg(date);
    }
    if (result.comparison)
        line += QStringLiteral(" \u00B7 measured");
    else if (result.lands)
        line += QStringLiteral(" \u00B7 measured from ") + dates[1];
    return line;
}

std::optional<QString> fixClosingText(const Brain::FixResult& result, const icu::Locale& locale)
{
    // The interpreting line wins even when lands is set. With neither, the result is empty and the
    // constructor adds no closing label.
    if (result.line)
        return result.line;
    if (result.lands)
        return QStringLiteral("Too early to tell: the first week can be compared on %1.")
            .arg(screenDate(*result.lands, currentTime(), locale));
    return std::nullopt;
}

FixResultView::FixResultView(Brain::FixResult result, const icu::Locale& locale, QWidget* parent)
    : EvidenceBlock(parent), m_result(std::move(result))
{
    // The parameter has been moved from by now, so the body, addressed() included, reads m_result.
    const ColorRef accent = addressed() ? ColorRef(PaletteColor::teal) : ColorRef(PaletteColor::inkSecondary);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    auto* icon = new EvidenceIconView(addressed() ? EvidenceIcon::checkCircle : EvidenceIcon::clockArrow, 24, accent, this);
    icon->setObjectName(QStringLiteral("icon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* headline = new WrappingLabel(fixHeadline(m_result) + m_result.title, FontRole::text, this);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setFont(weightedFont(FontRole::text, QFont::DemiBold));
    column->addWidget(headline);
    auto* date = new WrappingLabel(fixDateLine(m_result, locale), FontRole::detail, this);
    date->setObjectName(QStringLiteral("dateLine"));
    date->setColor(PaletteColor::inkSecondary);
    column->addWidget(date);
    QStringList spoken{headline->text(), date->text()};
    if (m_result.comparison) {
        auto* comparison = new ComparisonView(*m_result.comparison, this);
        comparison->setObjectName(QStringLiteral("comparison"));
        column->addWidget(comparison);
        // The comparison is spoken metric by metric, between the date line and the closing, as it
        // stands on screen.
        for (const Brain::Comparison::Metric& metric : m_result.comparison->metrics)
            spoken.append(comparisonAccessibleName(*m_result.comparison, metric));
    }
    if (const std::optional<QString> closing = fixClosingText(m_result, locale)) {
        auto* text = new WrappingLabel(*closing, FontRole::text, this);
        text->setObjectName(QStringLiteral("closing"));
        // Only the too-early sentence is muted; an interpreting line keeps the label's own colour.
        if (!m_result.line)
            text->setColor(PaletteColor::inkSecondary);
        column->addWidget(text);
        spoken.append(*closing);
    }
    row->addLayout(column, 1);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

void FixResultView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 14, 14);
    // The same choice of teal or secondary ink as the icon, resolved at each paint instead of
    // being kept.
    painter.fillPath(box, ColorRef(addressed() ? PaletteColor::teal : PaletteColor::inkSecondary, 0.06).resolve());
}

} // namespace qf

/*
 * Stacks a heading, one row per step and, if given, an alternative in a single column. The
 * constructor moves the steps into m_steps before it builds anything, because stepRow takes its
 * text from that list by index. The rows are built once, there, and the locale serves only to
 * write their numbers.
 */
#include "dashboard/suggestions/StepsView.h"

#include "dashboard/suggestions/EvidenceBars.h"
#include "insight/Formatters.h"
#include "setup/WrappingLabel.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QFontMetrics>

namespace qf {

// The index counts from 0 and the shown number from 1, so index 0 reads "1." and index 9 reads
// "10." in Western digits.
QString stepNumber(int index, const icu::Locale& locale)
{
    return groupedWholeNumber(index + 1, locale) + QLatin1Char('.');
}

StepsView::StepsView(QStringList steps, std::optional<QString> alternative, const icu::Locale& locale,
                     QWidget* parent)
    : QWidget(parent), m_steps(std::move(steps)), m_alternative(std::move(alternative))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    const QFont semibold = weightedFont(FontRole::text, QFont::DemiBold);
    auto* heading = new PlainLabel(QStringLiteral("What to do"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(semibold);
    column->addWidget(heading);

    for (int i = 0; i < m_steps.size(); ++i)
        column->addWidget(stepRow(i, locale));

    // Without an alternative no label is added, so the column ends at the last step.
    if (m_alternative) {
        auto* other = new WrappingLabel(*m_alternative, FontRole::text, this);
        other->setObjectName(QStringLiteral("alternative"));
        other->setColor(PaletteColor::inkSecondary);
        column->addWidget(other);
    }
}

QWidget* StepsView::stepRow(int index, const icu::Locale& locale)
{
    auto* row = new QWidget(this);
    // The object name keeps the index from 0: the row "step0" shows the number "1.".
    row->setObjectName(QStringLiteral("step%1").arg(index));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    QFont numberFont = Fonts::tabular(FontRole::text);
    numberFont.setWeight(QFont::DemiBold);
    auto* number = new PlainLabel(stepNumber(index, locale), row);
    number->setObjectName(QStringLiteral("number"));
    number->setFont(numberFont);
    number->setColor(PaletteColor::teal);

    auto* text = new WrappingLabel(m_steps[index], FontRole::text, row);
    text->setObjectName(QStringLiteral("text"));

    alignFirstBaselines(number, text);

    // Both labels keep to the top, so the number stays beside the first line of a step that wraps.
    line->addWidget(number, 0, Qt::AlignTop);
    line->addWidget(text, 1, Qt::AlignTop);
    return row;
}

} // namespace qf

/*
 * Lays out a release's store metrics as steps that sit side by side when they fit and stack when
 * they don't. AcquisitionJourney builds the views with journeyStep and measures the steps with
 * leastStepWidth, then hands the list and the largest minimum to JourneyRow. JourneyRow places its
 * children by hand, without a QLayout: place() both answers height questions and sets geometry, so
 * the two can't disagree about which arrangement applies at a width.
 */
#include "dashboard/release/JourneyCard.h"

#include "dashboard/release/MetricCard.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SectionWidgets.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {

namespace {

constexpr int kStepSpacing = 12;
constexpr int kCaretSize = 14;
constexpr int kNumbersSpacing = 8;

const QString kExplanation = QStringLiteral(
    "These are related store metrics shown in journey order, not the same people followed from one step to the "
    "next.");

QFont semibold(FontRole role)
{
    QFont font = Fonts::font(role);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Gives the width below which a word-wrapped text would have to break inside a word. Empty text
// gives 0.
int widestWord(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The narrowest a step can be without cutting a word or a number.
int leastStepWidth(const JourneyStepTexts& step)
{
    // Titles and changes wrap between words, so their widest word counts, while the numbers stay
    // on one line and count whole. With numbers 60 wide, a change word of 30 and a title word of
    // 70, the result is max(70, 60 + 8 + 30) + 1 = 99.
    const int title = widestWord(step.title(), semibold(FontRole::detail));
    int numbers = QFontMetrics(semibold(FontRole::text)).horizontalAdvance(step.numbers);
    if (step.change.text)
        numbers += kNumbersSpacing + widestWord(*step.change.text, semibold(FontRole::detail));
    return std::max(title, numbers) + 1;
}

// heightForWidth gives -1 for a widget whose layout doesn't trade height for width; the size hint
// stands in then.
int columnHeight(const QWidget* column, int width)
{
    const int height = column->heightForWidth(width);
    return height >= 0 ? height : column->sizeHint().height();
}

// The steps side by side, equally wide, carets between them; when the row is too narrow for
// that, one step a line, each after the first led by its caret.
class JourneyRow : public QWidget
{
public:
    JourneyRow(const QList<JourneyStepViews>& steps, int leastStep) : m_steps(steps), m_leastStep(leastStep)
    {
        // The row adopts the carets and columns, which journeyStep returns without a parent, and
        // deletes them with itself.
        for (const JourneyStepViews& step : steps) {
            if (step.caret)
                step.caret->setParent(this);
            step.column->setParent(this);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        const int n = int(m_steps.size());
        const int width = n * m_leastStep + (n - 1) * kGap;
        return {width, heightForWidth(width)};
    }

    // Wide enough for the stacked form alone, so a parent layout may squeeze the row past the
    // point where place() switches. The height is 0 since heightForWidth supplies the real one.
    QSize minimumSizeHint() const override { return {kCaretSize + kStepSpacing + m_leastStep, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    static constexpr int kGap = kCaretSize + 2 * kStepSpacing;

    // Returns the height needed at width and moves children only when apply is true, so that
    // layouts can probe widths freely. With 3 steps of at least 100, width 400 leaves (400 - 2 *
    // 38) / 3 = 108 and they sit in a row; width 360 leaves 94, so they stack.
    int place(int width, bool apply) const
    {
        const int n = int(m_steps.size());
        if (n == 0)
            return 0;
        const int stepWidth = (width - (n - 1) * kGap) / n;
        if (stepWidth >= m_leastStep) {
            int height = 0;
            for (const JourneyStepViews& step : m_steps)
                height = std::max(height, columnHeight(step.column, stepWidth));
            if (apply) {
                // For 3 steps at stepWidth 108 the columns start at 0, 146 and 292 and the carets
                // at 120 and 266; the last column ends at 400.
                int x = 0;
                for (const JourneyStepViews& step : m_steps) {
                    if (step.caret) {
                        step.caret->setGeometry(x + kStepSpacing, (height - kCaretSize) / 2, kCaretSize, kCaretSize);
                        x += kGap;
                    }
                    step.column->setGeometry(x, 0, stepWidth, height);
                    x += stepWidth;
                }
            }
            return height;
        }
        // Stacked columns start at 26, the first included, so they line up although it has no
        // caret. The floor of 1 keeps the width positive when the row is narrower than that.
        const int lineWidth = std::max(1, width - kCaretSize - kStepSpacing);
        int y = 0;
        for (const JourneyStepViews& step : m_steps) {
            if (y > 0)
                y += kStepSpacing;
            const int height = columnHeight(step.column, lineWidth);
            if (apply) {
                if (step.caret)
                    step.caret->setGeometry(0, y + 2, kCaretSize, kCaretSize);
                step.column->setGeometry(kCaretSize + kStepSpacing, y, lineWidth, height);
            }
            y += height;
        }
        return y;
    }

    QList<JourneyStepViews> m_steps;
    int m_leastStep;
};

PlainLabel* titleLine(const JourneyStepTexts& step)
{
    // One line in two weights that wraps as one text: escaped runs of rich text.
    auto* title = new PlainLabel(QString(), FontRole::detail);
    title->setObjectName(QStringLiteral("journeyTitle"));
    title->setTextFormat(Qt::RichText);
    title->setText(QStringLiteral("<span style=\"font-weight:600\">") + step.stage.toHtmlEscaped() +
                   QStringLiteral("</span> \u00b7 ") + step.name.toHtmlEscaped());
    title->setColor(PaletteColor::inkSecondary);
    title->setWordWrap(true);
    return title;
}

} // namespace

JourneyStepViews journeyStep(int position, const JourneyStepTexts& step)
{
    JourneyStepViews views;
    if (position > 0) {
        auto* caret = new SymbolIcon(Symbol::caretRight, kCaretSize, ColorRef(PaletteColor::inkSecondary, 0.9));
        caret->setObjectName(QStringLiteral("journeyCaret"));
        views.caret = caret;
    }
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("journeyStep"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    stack->addWidget(titleLine(step));

    auto* numbersLine = new QHBoxLayout;
    numbersLine->setSpacing(kNumbersSpacing);
    auto* numbers = new PlainLabel(step.numbers);
    numbers->setObjectName(QStringLiteral("journeyNumbers"));
    numbers->setFont(semibold(FontRole::text));
    numbersLine->addWidget(numbers, 0, Qt::AlignTop);
    if (step.change.text) {
        auto* change = new PlainLabel(*step.change.text);
        change->setObjectName(QStringLiteral("journeyChange"));
        change->setFont(semibold(FontRole::detail));
        change->setColor(changeSignColor(step.change.good, step.change.neutral));
        change->setWordWrap(true);
        change->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        alignFirstBaselines(numbers, change);
        numbersLine->addWidget(change, 1);
    }
    // Without a change to fill the line, the stretch holds the numbers at the leading edge.
    if (!step.change.text)
        numbersLine->addStretch(1);
    stack->addLayout(numbersLine);
    views.column = column;
    return views;
}

AcquisitionJourney::AcquisitionJourney(const QList<JourneyStepTexts>& steps, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("acquisitionJourney"));
    auto* section = new QVBoxLayout(this);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    section->addWidget(dailyAveragesHeader(QStringLiteral("ACQUISITION JOURNEY"), kExplanation));

    auto* card = new MetricCard(MetricCard::Fill::panel);
    card->setObjectName(QStringLiteral("journeyCard"));
    QList<JourneyStepViews> views;
    // Equal columns have to suit the most demanding step: minimums of 80, 120 and 95 make 120.
    int leastStep = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        views.append(journeyStep(int(i), steps[i]));
        m_steps.append(views.last().column);
        leastStep = std::max(leastStep, leastStepWidth(steps[i]));
    }
    auto* rowWidget = new JourneyRow(views, leastStep);
    card->addRow(rowWidget);
    section->addWidget(card);
}

} // namespace qf


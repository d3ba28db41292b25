#include "dashboard/suggestions/ReviewsView.h"

#include "dashboard/suggestions/ClampedText.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "dashboard/suggestions/EvidenceTexts.h"
#include "dashboard/suggestions/NearViewWatch.h"
#include "insight/Formatters.h"
#include "setup/WrappingLabel.h"
#include "ui/widgets/PageLifecycle.h"

#include <QBoxLayout>

#include <algorithm>

namespace qf {

namespace {

// Reviews made in one look at most; more wait for the next turn of the event loop, so that a jump
// far into a long list paints between batches.
constexpr int kBatch = 20;

} // namespace

QString reviewPlaceText(const Brain::ReviewLine& review, const icu::Locale& locale)
{
    return review.country + QStringLiteral(" \u00B7 ") + screenDate(review.day, currentTime(), locale);
}

ReviewsView::ReviewsView(QList<Brain::ReviewLine> reviews, const icu::Locale& locale, QWidget* parent)
    : QWidget(parent), m_reviews(std::move(reviews)), m_locale(locale), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    if (count() > firstMade) {
        m_rest = new QWidget(this);
        m_rest->setObjectName(QStringLiteral("reviewsToCome"));
        m_column->addWidget(m_rest);
        m_near = new NearViewWatch(this, [this] { buildInView(); }, [this] { make(count()); });
    }
    make(std::min(count(), firstMade));
}

void ReviewsView::make(int upTo)
{
    for (; m_made < upTo; ++m_made) {
        QWidget* made = block(m_made);
        m_column->insertWidget(m_made, made);
        // Shown now rather than on the next turn of the event loop, so that a layout right away
        // counts it.
        if (isVisible())
            made->show();
    }
    if (!m_rest)
        return;
    if (m_made < count()) {
        m_rest->setFixedHeight((count() - m_made) * estimatedReviewHeight);
        return;
    }
    retireWidget(m_rest);
    m_rest = nullptr;
}

void ReviewsView::buildInView()
{
    if (!m_rest)
        return;
    const QRect near = m_near->reach();
    const QRect place = m_near->place(m_rest);
    if (!place.intersects(near))
        return;
    const int before = height();
    const int wanted = (near.bottom() - place.top()) / estimatedReviewHeight + 1;
    make(std::min(count(), m_made + std::clamp(wanted, 1, kBatch)));
    // Laid out now, so that the next look measures the blank where it is.
    m_near->layOutNow();
    if (place.top() < 0)
        m_near->scrollBy(height() - before);
    if (m_rest)
        m_near->schedule();
}

QWidget* ReviewsView::block(int index) const
{
    const Brain::ReviewLine& review = m_reviews[index];
    auto* block = new EvidenceBlock;
    block->setObjectName(QStringLiteral("review%1").arg(index));
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* stars = new PlainLabel(starsText(review.stars), FontRole::text, block);
    stars->setObjectName(QStringLiteral("stars"));
    stars->setColor(PaletteColor::coral);
    auto* title = new WrappingLabel(review.title, FontRole::text, block);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(weightedFont(FontRole::text, QFont::DemiBold));
    auto* place = new PlainLabel(reviewPlaceText(review, m_locale), FontRole::text, block);
    place->setObjectName(QStringLiteral("place"));
    place->setColor(PaletteColor::inkSecondary);
    head->addWidget(stars, 0, Qt::AlignVCenter);
    head->addWidget(title, 0, Qt::AlignVCenter);
    head->addWidget(place, 0, Qt::AlignVCenter);
    head->addStretch(1);
    stack->addLayout(head);
    QStringList spoken{stars->text(), review.title, place->text()};

    if (!review.body.isEmpty()) {
        // Reviews keep the writer's line breaks; the clamp counts them as lines.
        auto* body = new ClampedText(review.body, FontRole::text, 2, block);
        body->setObjectName(QStringLiteral("body"));
        body->setColor(PaletteColor::inkSecondary);
        stack->addWidget(body);
        spoken.append(review.body);
    }
    block->setAccessibleName(spoken.join(QStringLiteral(", ")));
    return block;
}

} // namespace qf

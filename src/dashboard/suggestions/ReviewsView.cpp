#include "dashboard/suggestions/ReviewsView.h"

#include "dashboard/suggestions/ClampedText.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "dashboard/suggestions/EvidenceTexts.h"
#include "insight/Formatters.h"
#include "setup/WrappingLabel.h"

#include <QBoxLayout>

namespace qf {

QString reviewPlaceText(const Brain::ReviewLine& review, const icu::Locale& locale)
{
    return review.country + QStringLiteral(" \u00B7 ") + screenDate(review.day, currentTime(), locale);
}

ReviewsView::ReviewsView(QList<Brain::ReviewLine> reviews, const icu::Locale& locale, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (int i = 0; i < reviews.size(); ++i) {
        const Brain::ReviewLine& review = reviews[i];
        auto* block = new EvidenceBlock(this);
        block->setObjectName(QStringLiteral("review%1").arg(i));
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
        auto* place = new PlainLabel(reviewPlaceText(review, locale), FontRole::text, block);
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
        column->addWidget(block);
    }
}

} // namespace qf

#pragma once

#include "platform/Locale.h"
#include "store/Entities.h"

#include <QString>
#include <QWidget>
#include <optional>

#include <unicode/locid.h>

namespace qf {

class PlainLabel;

// rating "★" then 5 − rating "☆", the rating held to 0…5.
QString reviewStars(qint64 rating);

// "· <day> · <flag> <country>", then " · v<version>" and " · Answered" when they apply.
QString reviewMeta(const CustomerReview& review, const std::optional<QString>& version,
                   const icu::Locale& locale = userLocale());

// "Your reply", then " · <reply day>" and " · waiting for Apple to publish" when they apply.
QString replyHeading(const CustomerReview& review, const icu::Locale& locale = userLocale());

// One written review: stars, title and a grey line of day, country, version and answered state;
// the text; and, when wanted and stored, the developer's reply beside a teal bar. version is the
// one newest on the App Store on the review's day, as the caller works it out.
class ReviewRow : public QWidget
{
    Q_OBJECT

public:
    ReviewRow(const CustomerReview& review, const std::optional<QString>& version, bool showReply,
              QWidget* parent = nullptr);

    PlainLabel* starsLabel() const { return m_stars; }
    PlainLabel* titleLabel() const { return m_title; }
    PlainLabel* metaLabel() const { return m_meta; }
    PlainLabel* bodyLabel() const { return m_body; }         // null for an empty text
    QWidget* replyBlock() const { return m_reply; }          // null without one
    PlainLabel* replyHeadingLabel() const { return m_replyHeading; }
    PlainLabel* replyLabel() const { return m_replyText; }

private:
    PlainLabel* m_stars;
    PlainLabel* m_title;
    PlainLabel* m_meta;
    PlainLabel* m_body = nullptr;
    QWidget* m_reply = nullptr;
    PlainLabel* m_replyHeading = nullptr;
    PlainLabel* m_replyText = nullptr;
};

} // namespace qf

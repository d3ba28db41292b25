/*
 * Builds the widget for one customer review: a head line with stars, title and details, then the
 * body and the reply when there are any. The text functions make the strings, and ReviewRow puts
 * them into labels stacked in a column. HeadLine places its three labels itself instead of using a
 * layout, so that widths and baselines depend on one another. It measures them once when
 * constructed, so their text and fonts must be final before they are passed in.
 */
#include "dashboard/sheets/ReviewRow.h"

#include "dashboard/sheets/SheetParts.h"
#include "insight/Formatters.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace qf {

namespace {

constexpr int kReplyIndent = 12;
// Serves both as the reply layout's top margin and as the bar's top, so the bar starts level with
// the heading.
constexpr int kReplyGap = 4;
constexpr int kBarWidth = 2;
constexpr int kHeadSpacing = 6;

// The reply, indented beside a teal bar along its leading edge.
class ReplyBlock : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // In a block 60 high the bar runs from y 4 for 56 pixels, down to the bottom edge.
        // visualRect moves it to the right edge in right-to-left layouts.
        QPainter p(this);
        const QRect bar(0, kReplyGap, kBarWidth, height() - kReplyGap);
        p.fillRect(QStyle::visualRect(layoutDirection(), rect(), bar), Palette::teal());
    }
};

// Stars, title and meta side by side on their first baseline, 6 apart. Title and meta keep to one
// line while both fit; otherwise the wider takes what the narrower leaves, and both wrap.
class HeadLine : public QWidget
{
public:
    HeadLine(PlainLabel* stars, PlainLabel* title, PlainLabel* meta, QWidget* parent)
        : QWidget(parent), m_labels{stars, title, meta}
    {
        for (size_t i = 0; i < m_labels.size(); ++i) {
            PlainLabel* label = m_labels[i];
            // Takes ownership of the labels, which ReviewRow creates without a parent.
            label->setParent(this);
            label->setWordWrap(true);
            // Measured once: shaping a flag means decoding its colour glyph every time.
            int widest = 0;
            // Text with line breaks is measured line by line, as its natural width is that of the
            // longest line.
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            m_natural[i] = widest + 1; // a pixel more, so rounding never wraps it
            m_ascent = std::max(m_ascent, label->fontMetrics().ascent());
        }
        // The height depends on how the title and meta wrap, so the layout has to ask for it by
        // width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        int height = 0;
        // QRect::bottom() is top + height - 1, so the 1 is added back to get a height.
        for (const QRect& place : places(width))
            height = std::max(height, place.bottom() + 1);
        return height;
    }
    QSize sizeHint() const override
    {
        const int width = m_natural[0] + m_natural[1] + m_natural[2] + 2 * kHeadSpacing;
        return {width, heightForWidth(width)};
    }
    // Keeps the stars whole, plus both gaps and 80 pixels for title and meta together. The height
    // is left at 0 because heightForWidth gives the real one.
    QSize minimumSizeHint() const override { return {m_natural[0] + 2 * kHeadSpacing + 80, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const std::array<QRect, 3> placed = places(width());
        for (size_t i = 0; i < m_labels.size(); ++i)
            m_labels[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), placed[i]));
    }

private:
    // The one routine both the height and the placing use; layouts ask it often for one width.
    std::array<QRect, 3> places(int width) const
    {
        // The cache is keyed by width alone, so changing a label's text or font later would leave
        // old positions in use. The initial -1 matches no real width, which makes the first call
        // compute.
        if (width == m_placedWidth)
            return m_placed;
        // What title and meta share once the stars and two gaps are taken off; it stops at 0 in a
        // very narrow row.
        const int room = std::max(0, width - m_natural[0] - 2 * kHeadSpacing);
        int title = m_natural[1];
        int meta = m_natural[2];
        // With stars 70, title 300, meta 150 and a width of 400, room is 318. The title is over
        // half of that but the meta isn't, so the meta keeps 150 and the title wraps in 168. With
        // a meta of 200 both exceed half and get 159 each.
        if (title + meta > room) {
            if (title <= room / 2)
                meta = room - title;
            else if (meta <= room / 2)
                title = room - meta;
            else {
                title = room / 2;
                meta = room - title;
            }
        }
        const int widths[] = {m_natural[0], title, meta};
        int x = 0;
        for (size_t i = 0; i < m_placed.size(); ++i) {
            const PlainLabel* label = m_labels[i];
            // Labels with a smaller ascent start lower, so the first baselines meet: ascents of 14
            // and 11 give tops of 0 and 3.
            const int top = m_ascent - label->fontMetrics().ascent();
            // A label at its natural width can still need several lines if its text has a line
            // break, so that is checked too.
            const bool oneLine = widths[i] >= m_natural[i] && !label->text().contains(QLatin1Char('\n'));
            const int height = oneLine ? label->fontMetrics().height() : label->heightForWidth(widths[i]);
            m_placed[i] = QRect(x, top, widths[i], height);
            x += widths[i] + kHeadSpacing;
        }
        m_placedWidth = width;
        return m_placed;
    }

    std::array<PlainLabel*, 3> m_labels;
    std::array<int, 3> m_natural{};
    int m_ascent = 0;
    mutable int m_placedWidth = -1;
    mutable std::array<QRect, 3> m_placed;
};

PlainLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, FontRole::text, parent);
    label->setWordWrap(true);
    label->setSelectable(true);
    return label;
}

} // namespace

QString reviewStars(qint64 rating)
{
    // Clamped while still 64 bits wide, before the cast to int. The result has five characters for
    // every rating: 3 gives ★★★☆☆, -1 five empty stars and 8 five filled ones.
    const int filled = int(std::clamp<qint64>(rating, 0, 5));
    return QString(filled, QChar(0x2605)) + QString(5 - filled, QChar(0x2606));
}

QString reviewMeta(const CustomerReview& review, const std::optional<QString>& version, const icu::Locale& locale)
{
    // Starts with a dot because it stands right after the title. A full line reads "· <date> ·
    // <territory> · v2.1 · Answered"; the last two parts appear only when they apply.
    QString meta = QStringLiteral("· ") + screenDate(review.day, currentTime(), locale) + QStringLiteral(" · ")
                   + territoryText(review.territory, locale);
    if (version)
        meta += QStringLiteral(" · v") + *version;
    if (review.answered)
        meta += QStringLiteral(" · Answered");
    return meta;
}

// The day and the pending note are independent, so a pending reply with a day shows both after
// "Your reply".
QString replyHeading(const CustomerReview& review, const icu::Locale& locale)
{
    QString heading = QStringLiteral("Your reply");
    if (review.replyDay)
        heading += QStringLiteral(" · ") + screenDate(*review.replyDay, currentTime(), locale);
    if (review.replyPending)
        heading += QStringLiteral(" · waiting for Apple to publish");
    return heading;
}

ReviewRow::ReviewRow(const CustomerReview& review, const std::optional<QString>& version, bool showReply,
                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reviewRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    // Made without a parent, like title and meta, until HeadLine adopts all three below. Their
    // fonts are set first because HeadLine measures them in its constructor.
    m_stars = new PlainLabel(reviewStars(review.rating), FontRole::text);
    m_stars->setObjectName(QStringLiteral("reviewStars"));
    m_stars->setColor(PaletteColor::teal);
    // Reads out the rating as stored, without the clamping that the drawn stars get.
    m_stars->setAccessibleName(QString::number(review.rating) + QStringLiteral(" stars"));
    m_title = new PlainLabel(review.title);
    m_title->setObjectName(QStringLiteral("reviewTitle"));
    QFont titleFont = Fonts::text();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_meta = new PlainLabel(reviewMeta(review, version), FontRole::detail);
    m_meta->setObjectName(QStringLiteral("reviewMeta"));
    m_meta->setColor(PaletteColor::inkSecondary);
    // Explains the version shown in the meta, so it is left out together with it.
    if (version) {
        m_meta->setToolTip(plainToolTip(QStringLiteral("v") + *version
                                        + QStringLiteral(" was the newest version on the App Store that day. Apple "
                                                         "doesn't say which version the reviewer had.")));
    }
    column->addWidget(new HeadLine(m_stars, m_title, m_meta, this));

    // An empty body gets no label, which also saves the column's spacing around it.
    if (!review.body.isEmpty()) {
        m_body = wrapped(review.body, this);
        m_body->setObjectName(QStringLiteral("reviewBody"));
        m_body->setColor(PaletteColor::inkSecondary);
        column->addWidget(m_body);
    }

    // Needs both the caller's wish and a reply text; a review marked as answered but without the
    // text gets no block.
    if (showReply && review.reply) {
        m_reply = new ReplyBlock(this);
        m_reply->setObjectName(QStringLiteral("replyBlock"));
        auto* reply = new QVBoxLayout(m_reply);
        reply->setContentsMargins(kReplyIndent, kReplyGap, 0, 0);
        reply->setSpacing(2);
        const QString heading = replyHeading(review);
        m_replyHeading = new PlainLabel(heading, m_reply);
        m_replyHeading->setObjectName(QStringLiteral("replyHeading"));
        QFont headingFont = Fonts::detail();
        headingFont.setWeight(QFont::DemiBold);
        m_replyHeading->setFont(headingFont);
        m_replyHeading->setColor(PaletteColor::inkSecondary);
        m_replyHeading->setWordWrap(true);
        reply->addWidget(m_replyHeading);
        m_replyText = wrapped(*review.reply, m_reply);
        m_replyText->setObjectName(QStringLiteral("replyText"));
        reply->addWidget(m_replyText);
        // Gives assistive tools heading and reply as one name for the block, from the same heading
        // string the label shows.
        m_reply->setAccessibleName(heading + QStringLiteral(": ") + *review.reply);
        column->addWidget(m_reply);
    }
}

} // namespace qf

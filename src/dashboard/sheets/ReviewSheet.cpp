/*
 * Shows an app's written reviews in a dialog and narrows them as the filter controls change. The
 * handlers copy a control's value into a member and call refilter, which asks ReviewFilter for the
 * indices that pass and then updates the count, the placeholder and the lazy column. The column
 * gets its rows through makeRow, which turns a place in the list back into an index among all
 * reviews. Controls are preset before their signals are connected, and the list and placeholder
 * have to exist before refilter first runs.
 */
#include "dashboard/sheets/ReviewSheet.h"

#include "dashboard/sheets/LazyColumn.h"
#include "dashboard/sheets/ReviewFilter.h"
#include "dashboard/sheets/ReviewRow.h"
#include "dashboard/sheets/SegmentedChoice.h"
#include "platform/Settings.h"
#include "ui/widgets/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {

namespace {

const QString kRepliesKey = QStringLiteral("reviewSheetReplies");

// An option without a value is stored as an invalid QVariant, which picked() reads back as no
// value. The extra width is the largest gap between a text's advance and its ink, not their sum:
// gaps of 0, 3 and 8 pixels widen the box by 8.
template <class Value>
QComboBox* filterBox(const QString& name, const QList<FilterOption<Value>>& options, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name.toLower() + QStringLiteral("Filter"));
    box->setAccessibleName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QFontMetrics metrics(box->font());
    int shortfall = 0;
    for (const FilterOption<Value>& option : options) {
        box->addItem(option.text, option.value ? QVariant::fromValue(*option.value) : QVariant());
        shortfall = std::max(shortfall, metrics.horizontalAdvance(option.text) - metrics.boundingRect(option.text).width());
    }
    // Qt sizes the box by its entries' ink, which for a colour emoji flag falls short of its advance.
    box->setMinimumWidth(box->sizeHint().width() + shortfall);
    return box;
}

// currentData() is invalid both for an entry stored without a value and for a box with no current
// entry, so either one means no filter. Value has to match the type that filterBox stored.
template <class Value>
std::optional<Value> picked(const QComboBox* box)
{
    const QVariant value = box->currentData();
    return value.isValid() ? std::optional<Value>(value.value<Value>()) : std::nullopt;
}

} // namespace

QString ReviewSheet::Target::identity() const
{
    return appleID + QLatin1Char('|') + country.value_or(QString());
}

QString ReviewSheet::rawValue(Answer answer)
{
    switch (answer) {
    case Answer::all:
        return QStringLiteral("All");
    case Answer::answered:
        return QStringLiteral("Answered");
    case Answer::unanswered:
        return QStringLiteral("Unanswered");
    }
    // The switch has no default, so a compiler can warn when a new Answer lacks its case; the
    // named values return above.
    return {};
}

// Compares against rawValue for each known answer, so the words are spelled in one place. The
// match is case-sensitive: "Answered" is found, "answered" is not.
std::optional<ReviewSheet::Answer> ReviewSheet::answerFromRaw(const QString& raw)
{
    for (const Answer answer : kAnswers) {
        if (rawValue(answer) == raw)
            return answer;
    }
    return std::nullopt;
}

// The filter is made in the initialiser list because buildFilterRows reads its options. The first
// refilter comes last, since it uses the count label, the list and the placeholder without null
// checks. Replies show when no choice has been stored yet.
ReviewSheet::ReviewSheet(const QString& app, const Reviews& reviews, const QList<Release>& releases,
                         const std::optional<QString>& country, QWidget* parent)
    : FilterSheet({680, 620}, parent),
      m_app(app),
      m_filter(std::make_unique<ReviewFilter>(reviews, releases)),
      m_country(country),
      m_replies(Settings().boolean(kRepliesKey).value_or(true))
{
    setObjectName(QStringLiteral("reviewSheet"));
    titleLabel()->setText(app + QStringLiteral(" reviews"));
    buildFilterRows();
    m_list = new LazyColumn(this);
    m_list->setObjectName(QStringLiteral("reviewList"));
    m_placeholder = new SearchPlaceholder(this);
    addContent(m_list, m_placeholder);
    addDoneRow();
    refilter();
}

// Defaulted here rather than in the header, where ReviewFilter is only declared: unique_ptr needs
// the complete type to delete it.
ReviewSheet::~ReviewSheet() = default;

const ReviewSheet::Reviews& ReviewSheet::reviews() const
{
    return m_filter->reviews();
}

const QList<ReviewSheet::Release>& ReviewSheet::releases() const
{
    return m_filter->releases();
}

void ReviewSheet::buildFilterRows()
{
    auto* menus = new QHBoxLayout;
    menus->setSpacing(12);
    m_starsBox = filterBox(QStringLiteral("Stars"), m_filter->starOptions(), this);
    m_countryBox = filterBox(QStringLiteral("Country"), m_filter->countryOptions(), this);
    m_versionBox = filterBox(QStringLiteral("Version"), m_filter->versionOptions(), this);
    m_versionBox->setToolTip(
        plainToolTip(QStringLiteral("The version newest on the App Store the day each review was written")));
    // Runs before the box's signal is connected: its handler would call refilter while m_list is
    // still null. For a country without an entry findData gives -1, which clears the selection,
    // yet m_country keeps its value and goes on filtering.
    if (m_country) {
        m_countryBox->setCurrentIndex(m_countryBox->findData(*m_country));
        // A country without written reviews has no entry: the box names it over an empty selection.
        m_countryBox->setPlaceholderText(territoryText(*m_country));
    }
    for (QComboBox* box : {m_starsBox, m_countryBox, m_versionBox})
        menus->addWidget(box);
    menus->addStretch(1);
    column()->addLayout(menus);

    connect(m_starsBox, &QComboBox::currentIndexChanged, this, [this] {
        m_stars = picked<int>(m_starsBox);
        refilter();
    });
    connect(m_countryBox, &QComboBox::currentIndexChanged, this, [this] {
        m_country = picked<QString>(m_countryBox);
        refilter();
    });
    connect(m_versionBox, &QComboBox::currentIndexChanged, this, [this] {
        m_version = picked<QString>(m_versionBox);
        refilter();
    });

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    QStringList answers;
    for (const FilterOption<Answer>& option : m_filter->answerOptions())
        answers.append(option.text);
    m_answerChoice = new SegmentedChoice(answers, this);
    m_answerChoice->setObjectName(QStringLiteral("answerFilter"));
    m_answerChoice->setAccessibleName(QStringLiteral("Replied"));
    // The enum's values 0, 1 and 2 serve as segment indices, and the handler below maps an index
    // back through kAnswers. The enum, kAnswers and the filter's answer options therefore have to
    // keep the same order.
    m_answerChoice->setCurrent(int(m_answer));
    connect(m_answerChoice, &SegmentedChoice::chosen, this, [this](int index) {
        m_answer = kAnswers[index];
        refilter();
    });
    row->addWidget(m_answerChoice);

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setAccessibleName(QStringLiteral("Search"));
    m_searchField->setPlaceholderText(QStringLiteral("Search title and text"));
    m_searchField->setClearButtonEnabled(true);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        refilter();
    });
    row->addWidget(m_searchField, 1);

    m_repliesBox = new QCheckBox(QStringLiteral("Your replies"), this);
    m_repliesBox->setObjectName(QStringLiteral("repliesBox"));
    // Set before toggled is connected, so restoring the stored choice neither writes it back nor
    // refilters.
    m_repliesBox->setChecked(m_replies);
    connect(m_repliesBox, &QCheckBox::toggled, this, [this](bool on) {
        m_replies = on;
        Settings settings;
        settings.setValue(kRepliesKey, on);
        refilter();
    });
    row->addWidget(m_repliesBox);
    column()->addLayout(row);
}

// m_shown holds indices into reviews(), and both callbacks read it, so it is replaced before the
// list is reset. The second callback's number joins a review's index with the reply switch. With
// five reviews of which 1 and 4 pass, the count reads "2 of 5" and the numbers are 3 and 9 with
// replies on, 2 and 8 with them off.
void ReviewSheet::refilter()
{
    m_shown = m_filter->shown(ReviewChoice{m_stars, m_country, m_version, m_answer, m_search});
    countLabel()->setText(shownOfTotal(qint64(m_shown.size()), qint64(reviews().size())));
    m_placeholder->setSearch(m_search);
    m_placeholder->setVisible(m_shown.empty());
    // A row shows its review with or without the reply.
    m_list->reset(int(m_shown.size()), [this](int index) { return makeRow(index); },
                  [this](int index) { return 2 * qint64(m_shown[size_t(index)]) + (m_replies ? 1 : 0); });
}

// versionAt wants the index among all reviews, not the place in the list. The row is made without
// a parent, so whoever receives it has to take it over.
QWidget* ReviewSheet::makeRow(int shownIndex) const
{
    const int index = m_shown[size_t(shownIndex)];
    return new ReviewRow(*reviews()[size_t(index)], m_filter->versionAt(index), m_replies);
}

} // namespace qf

#pragma once

#include "dashboard/sheets/SheetParts.h"
#include "store/Entities.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qf {

class LazyColumn;
class ReviewFilter;
class SearchPlaceholder;
class SegmentedChoice;

// An app's written reviews, narrowed by stars, country, version, answered state and a search of
// titles and texts. The filters start from the values the sheet is made with each time it opens;
// only whether replies show is remembered, under "reviewSheetReplies".
class ReviewSheet : public FilterSheet
{
    Q_OBJECT

public:
    // What opens the sheet: an app and, optionally, the one country to show.
    struct Target
    {
        QString appleID;
        std::optional<QString> country;

        // "<appleID>|<country>", the country part empty without one: another country is another sheet.
        QString identity() const;

        friend bool operator==(const Target&, const Target&) = default;
    };

    enum class Answer { all, answered, unanswered };
    static constexpr Answer kAnswers[] = {Answer::all, Answer::answered, Answer::unanswered};
    // "All", "Answered", "Unanswered".
    static QString rawValue(Answer answer);
    // Exactly those three words; nothing for any other text.
    static std::optional<Answer> answerFromRaw(const QString& raw);

    using Reviews = std::vector<std::shared_ptr<CustomerReview>>;
    using Release = QPair<QString, QString>; // day, version

    // reviews: the app's, in the order shown (newest first); releases: (live day, version).
    ReviewSheet(const QString& app, const Reviews& reviews, const QList<Release>& releases,
                const std::optional<QString>& country, QWidget* parent = nullptr);
    ~ReviewSheet() override;

    const QString& app() const { return m_app; }
    const Reviews& reviews() const;
    const QList<Release>& releases() const;
    const ReviewFilter& filter() const { return *m_filter; }

    const std::optional<QString>& country() const { return m_country; }
    const std::optional<int>& stars() const { return m_stars; }
    Answer answer() const { return m_answer; }
    const std::optional<QString>& version() const { return m_version; }
    const QString& search() const { return m_search; }
    bool replies() const { return m_replies; }
    // The reviews passing every filter, in the given order.
    const std::vector<int>& shown() const { return m_shown; }

    QComboBox* starsBox() const { return m_starsBox; }
    QComboBox* countryBox() const { return m_countryBox; }
    QComboBox* versionBox() const { return m_versionBox; }
    SegmentedChoice* answerChoice() const { return m_answerChoice; }
    QLineEdit* searchField() const { return m_searchField; }
    QCheckBox* repliesBox() const { return m_repliesBox; }
    LazyColumn* list() const { return m_list; }
    SearchPlaceholder* placeholder() const { return m_placeholder; }

private:
    void buildFilterRows();
    void refilter();
    QWidget* makeRow(int shownIndex) const;

    QString m_app;
    std::unique_ptr<ReviewFilter> m_filter;
    std::optional<QString> m_country;
    std::optional<int> m_stars;
    Answer m_answer = Answer::all;
    std::optional<QString> m_version;
    QString m_search;
    bool m_replies = true;
    std::vector<int> m_shown;

    QComboBox* m_starsBox = nullptr;
    QComboBox* m_countryBox = nullptr;
    QComboBox* m_versionBox = nullptr;
    SegmentedChoice* m_answerChoice = nullptr;
    QLineEdit* m_searchField = nullptr;
    QCheckBox* m_repliesBox = nullptr;
    LazyColumn* m_list = nullptr;
    SearchPlaceholder* m_placeholder = nullptr;
};

} // namespace qf

#pragma once

#include "store/Entities.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qf {

// An app's written reviews in a sheet, with filters that start from the values it is made with.
// Its list and filters come later; for now it names the app and closes with "Done".
class ReviewSheet : public QDialog
{
    Q_OBJECT

public:
    // What opens the sheet: an app and, optionally, the one country to show.
    struct Target
    {
        QString appleID;
        std::optional<QString> country;

        friend bool operator==(const Target&, const Target&) = default;
    };

    enum class Answer { all, answered, unanswered };

    using Reviews = std::vector<std::shared_ptr<CustomerReview>>;
    using Release = QPair<QString, QString>; // day, version

    ReviewSheet(const QString& app, const Reviews& reviews, const QList<Release>& releases,
                const std::optional<QString>& country, QWidget* parent = nullptr);

    const QString& app() const { return m_app; }
    const Reviews& reviews() const { return m_reviews; }
    const QList<Release>& releases() const { return m_releases; }
    const std::optional<QString>& country() const { return m_country; }
    const std::optional<int>& stars() const { return m_stars; }
    Answer answer() const { return m_answer; }
    const std::optional<QString>& version() const { return m_version; }
    const QString& search() const { return m_search; }
    // Whether the developer's replies show; remembered under "reviewSheetReplies", on when never set.
    bool replies() const { return m_replies; }

private:
    QString m_app;
    Reviews m_reviews;
    QList<Release> m_releases;
    std::optional<QString> m_country;
    std::optional<int> m_stars;
    Answer m_answer = Answer::all;
    std::optional<QString> m_version;
    QString m_search;
    bool m_replies = true;
};

} // namespace qf

#pragma once

#include <QScrollArea>
#include <QString>

#include <optional>

class QLabel;

namespace qf {

// The frame of an onboarding page: a scrolling page on the background colour with a centred
// column: the application icon, a title and a line of explanation, then the content, a
// footer and a step caption, the last two only when given. The column is at most `width`
// wide and shrinks with a narrower window; the page is at least 480 high, its column centred.
class StartPage : public QScrollArea
{
    Q_OBJECT

public:
    StartPage(int width, const QString& title, const QString& line, const std::optional<QString>& footer,
              const std::optional<QString>& step, QWidget* content, QWidget* parent = nullptr);

    // The column that holds everything, for tests and screenshots.
    QWidget* column() const { return m_column; }

    static constexpr int kSidePadding = 32;
    static constexpr int kEndPadding = 48;
    static constexpr int kMinimumHeight = 480;

private:
    QWidget* m_column;
};

} // namespace qf

#pragma once

#include <QList>
#include <QWidget>

namespace qf {

class KeywordBar;

// A fixed example of what Quillfen shows for one app: three key figures and one suggestion.
// Every text is written out as it shows, in any locale; nothing here reads data or reacts.
class WelcomePreview : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomePreview(QWidget* parent = nullptr);

    QList<QWidget*> tiles() const { return m_tiles; }
    KeywordBar* keywordBar() const { return m_bar; }

private:
    QWidget* header();
    QWidget* tileRow();
    QWidget* sampleSuggestion();

    QList<QWidget*> m_tiles;
    KeywordBar* m_bar = nullptr;
};

// A capsule track with a capsule fill over a fixed share of it from the leading edge.
class KeywordBar : public QWidget
{
    Q_OBJECT

public:
    KeywordBar(qreal share, QWidget* parent = nullptr);

    QRectF fillRect() const;
    QSize sizeHint() const override { return {40, 8}; }
    QSize minimumSizeHint() const override { return {0, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_share;
};

} // namespace qf

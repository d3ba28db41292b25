#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace qf {

// Exclusive choices side by side on one track, the chosen one raised on the surface colour.
// Choices are known by their index; arrow keys move between them.
class SegmentedChoice : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedChoice(const QStringList& texts, QWidget* parent = nullptr);

    int current() const;
    // Shows the choice without announcing it.
    void setCurrent(int index);
    QAbstractButton* segment(int index) const;
    int count() const;

signals:
    // The user chose another segment.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* m_segments;
};

} // namespace qf

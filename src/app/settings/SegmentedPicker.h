#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace qf {

// A row of exclusive buttons, one per choice, on a shared track; the chosen one stands out.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    SegmentedPicker(const QStringList& choices, QWidget* parent = nullptr);

    QString current() const;
    // Shows the choice without announcing it; a word that is no choice shows none.
    void setCurrent(const QString& choice);
    QAbstractButton* button(const QString& choice) const;

signals:
    // The user picked another choice.
    void picked(const QString& choice);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* m_group;
};

} // namespace qf

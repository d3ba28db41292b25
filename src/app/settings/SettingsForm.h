#pragma once

#include <QScrollArea>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace qf {

class PlainLabel;

// One group of a Settings pane: an optional header, a surface card whose rows are divided by
// hairlines, and an optional footer that wraps.
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsSection(const QString& header = {}, const QString& footer = {}, QWidget* parent = nullptr);

    // Places the widget as the card's next row.
    void addRow(QWidget* row);
    QWidget* card() const { return m_card; }
    PlainLabel* header() const { return m_header; }
    PlainLabel* footer() const { return m_footer; }

private:
    QWidget* m_card;
    QVBoxLayout* m_rows;
    PlainLabel* m_header = nullptr;
    PlainLabel* m_footer = nullptr;
};

// A row of a section with a label on the leading side and its control on the trailing side. A
// control that fills takes all the width the label leaves, and the label keeps to the top.
QWidget* labeledRow(const QString& label, QWidget* control, bool fill = false);

// A Settings pane: its sections from the top, scrolling when they are taller than the window,
// on the window background.
class SettingsForm : public QScrollArea
{
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent = nullptr);

    SettingsSection* addSection(const QString& header = {}, const QString& footer = {});
    void addSection(SettingsSection* section);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_sections;
};

} // namespace qf

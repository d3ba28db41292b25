#pragma once

#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace qf {

// A scrolling column of many rows that makes only the rows coming into view: the first
// screenful, then more whenever the scroll nears the end of those made. Rows are padded 4 above
// and below, on the background of whatever lies behind.
class LazyColumn : public QScrollArea
{
    Q_OBJECT

public:
    using MakeRow = std::function<QWidget*(int index)>;

    explicit LazyColumn(QWidget* parent = nullptr);

    // Drops every row made and starts again at the top with `count` rows.
    void reset(int count, MakeRow make);

    int count() const { return m_count; }
    int madeCount() const { return m_made; }
    QWidget* row(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();

    QWidget* m_content;
    QVBoxLayout* m_rows;
    MakeRow m_make;
    int m_count = 0;
    int m_made = 0;
    int m_madeHeight = 0;
};

} // namespace qf

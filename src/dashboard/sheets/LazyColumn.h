#pragma once

#include <QHash>
#include <QList>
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
    // What a row shows, the same for rows that may stand for each other.
    using RowKey = std::function<qint64(int index)>;

    explicit LazyColumn(QWidget* parent = nullptr);

    // Starts again at the top with `count` rows. With keys, a row made before whose key comes
    // again is kept for it rather than made anew; the others are dropped.
    void reset(int count, MakeRow make, RowKey key = {});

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
    RowKey m_key;
    // The keys of the rows made, while they have them.
    QList<qint64> m_keys;
    QHash<qint64, QWidget*> m_spare;
    int m_count = 0;
    int m_made = 0;
    int m_madeHeight = 0;
};

} // namespace qf

#pragma once

#include <QList>
#include <QObject>
#include <functional>

class QBoxLayout;
class QTimer;
class QWidget;

namespace qf {

// The sections of a page that lie below its first screen, made after the page is first shown
// and painted, one per turn of the event loop, so that a page opened by a click paints its top
// at once and no single turn builds the whole page. A section is appended to the column when it
// is made; a maker may return null for a section the page leaves out. While the page is hidden
// nothing is made, and the rest follows the next time it shows.
class DeferredSections : public QObject
{
public:
    using Maker = std::function<QWidget*()>;

    DeferredSections(QWidget* page, QBoxLayout* column);

    void add(Maker make);
    // Drops the sections not made yet, as when the page is built anew.
    void clear();
    bool pending() const { return !m_makers.isEmpty(); }
    // Makes every waiting section now.
    void makeAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeNext();

    QWidget* m_page;
    QBoxLayout* m_column;
    QList<Maker> m_makers;
    QTimer* m_timer;
};

} // namespace qf

#pragma once

#include "dashboard/SyncDetails.h"
#include "ui/widgets/HoverButton.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace qf {

class SyncController;
class SyncProgressBar;

// One line of the sync details: a check or a warning beside a title and a sentence, read aloud
// as one element.
class DetailRow : public QWidget
{
    Q_OBJECT

public:
    DetailRow(bool ok, const QString& title, const QString& detail, QWidget* parent = nullptr);
    bool ok() const { return m_ok; }
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }

private:
    bool m_ok;
    QString m_title;
    QString m_detail;
};

// The details beside the footer, a popup of its window read aloud as "Sync details". Opened by
// the pointer it never takes the focus; pinned open by a click or a key it takes the keyboard
// ("Full sync now" first, Escape closes) and closes on a click outside it.
class SyncDetailsPopover : public QWidget
{
    Q_OBJECT

public:
    explicit SyncDetailsPopover(SyncController& sync, QWidget* parent = nullptr);

    void rebuild();
    const SyncDetails& details() const { return m_details; }
    HoverButton* fullSyncButton() const { return m_fullSync; }

    bool pinned() const { return m_pinned; }
    // Made again as the other kind of popup; a shown one is shown again, and pinned, focused.
    // Opened from the keyboard, the focus it takes shows.
    void setPinned(bool pinned, bool byKeyboard = false);

signals:
    void hoveredChanged(bool hovered);
    // Its content took another size.
    void resized();
    // Hidden other than by setPinned: by the footer, by Escape or by a click outside it.
    void closed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeFocus();

    SyncController& m_sync;
    SyncDetails m_details;
    QVBoxLayout* m_column;
    QPointer<HoverButton> m_fullSync;
    bool m_pinned = false;
    bool m_byKeyboard = false;
    bool m_remaking = false;
};

// The bottom line of the sidebar: a dot and how fresh the data is, with a thin bar while a sync
// shows its progress. Pointing at it opens the details for as long as the pointer is over it or
// them; a click (or Space) opens them, or keeps open what the pointer opened, until a click on
// the line, a click elsewhere or Escape closes them.
class SyncFooter : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int closeDelayMs = 300;

    explicit SyncFooter(SyncController& sync, QWidget* parent = nullptr);
    ~SyncFooter() override;

    QString statusText() const { return text(); }
    PaletteColor dotColor() const { return statusDotColor(m_sync); }
    qreal dotScale() const { return m_dotScale; }
    // The dot's pulse is running.
    bool pulsing() const;
    // The bar, shown only while the controller shows progress.
    SyncProgressBar* progressBar() const { return m_bar; }
    SyncDetailsPopover* popover() const { return m_popover; }
    bool shown() const { return m_shown; }
    // Departures of the pointer still waiting out the grace before they may close the details.
    int closeWaits() const { return m_closeWaits; }
    // Opens the details as the pointer does, or closes them however they were opened.
    void setShown(bool shown);
    // The details are open and stay so after the pointer leaves.
    bool pinned() const { return m_shown && m_popover->pinned(); }
    // Where the popover's top-left corner goes when it opens, in the footer's coordinates.
    QPoint popoverOffset() const;
    // The keyboard focus on the line shows.
    bool showsFocusRing() const { return m_focusRing && hasFocus(); }

    // Stands in for a run started to take screenshots.
    void setScreenshotsForTesting(bool screenshots);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void clickedLine();
    void pointerMoved();
    // Places the opening popover from the line.
    void placePopover();
    // Keeps the open popover where it opened as its content changes size: its bottom stays,
    // and it stays inside the screen's available room.
    void keepPopoverPlace();
    void pulse();

    SyncController& m_sync;
    bool m_screenshots;
    bool m_shown = false;
    bool m_overFooter = false;
    bool m_overPopover = false;
    // Closed by a click with the pointer on the line: the pointer opens them again only once it
    // has left the line.
    bool m_hoverHeld = false;
    int m_closeWaits = 0;
    bool m_focusRing = false;   // the focus came from the keyboard
    bool m_keyClicked = false;  // the last press on the line was a key
    int m_popoverBottom = 0;    // global y of the popover's lower edge, as placed on opening
    qreal m_dotScale = 1.0;
    std::optional<QDateTime> m_lastUpdated;
    SyncProgressBar* m_bar;
    SyncDetailsPopover* m_popover;
    QVariantAnimation* m_pulse;
};

} // namespace qf

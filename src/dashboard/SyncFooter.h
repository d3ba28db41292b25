#pragma once

#include "dashboard/SyncDetails.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace qf {

class HoverButton;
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

// The details beside the footer: a frameless window that never takes the focus.
class SyncDetailsPopover : public QWidget
{
    Q_OBJECT

public:
    explicit SyncDetailsPopover(SyncController& sync, QWidget* parent = nullptr);

    void rebuild();
    const SyncDetails& details() const { return m_details; }
    HoverButton* fullSyncButton() const { return m_fullSync; }

signals:
    void hoveredChanged(bool hovered);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SyncController& m_sync;
    SyncDetails m_details;
    QVBoxLayout* m_column;
    QPointer<HoverButton> m_fullSync;
};

// The bottom line of the sidebar: a dot and how fresh the data is, with a thin bar while a sync
// shows its progress. Pointing at it or clicking it opens the details.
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
    // The bar, shown only while the controller shows progress.
    SyncProgressBar* progressBar() const { return m_bar; }
    SyncDetailsPopover* popover() const { return m_popover; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    // Where the popover's top-left corner goes, in the footer's coordinates.
    QPoint popoverOffset() const;

    // Stands in for a run started to take screenshots.
    void setScreenshotsForTesting(bool screenshots);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void pointerMoved();
    void placePopover();
    void pulse();

    SyncController& m_sync;
    bool m_screenshots;
    bool m_shown = false;
    bool m_overFooter = false;
    bool m_overPopover = false;
    qreal m_dotScale = 1.0;
    std::optional<QDateTime> m_lastUpdated;
    SyncProgressBar* m_bar;
    SyncDetailsPopover* m_popover;
    QTimer* m_closeTimer;
    QVariantAnimation* m_pulse;
};

} // namespace qf

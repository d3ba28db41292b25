#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace qf {

class PlainLabel;

// The small "i" beside a section title. Its explanation opens in a popover while the pointer
// is on the button, and a click toggles it; a click anywhere else closes it.
class InfoButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit InfoButton(const QString& text, QWidget* parent = nullptr);
    ~InfoButton() override;

    const QString& explanation() const { return m_text; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    // The popover window; null until first shown.
    QWidget* popover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePopover();

    QString m_text;
    bool m_shown = false;
    bool m_hovered = false;
    bool m_focusRing = false; // focus that came from the keyboard
    QPointer<QWidget> m_popover;
};

} // namespace qf

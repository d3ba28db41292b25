#pragma once

#include <QWidget>

namespace qf::test {

// One page showing every piece of the kit, for screenshot review.
class KitGallery : public QWidget
{
public:
    explicit KitGallery(QWidget* parent = nullptr);

    // Puts the demonstration buttons into their hovered and pressed states.
    void showButtonStates();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_hovered[2] = {nullptr, nullptr};
    QWidget* m_pressed = nullptr;
    QWidget* m_liftHovered = nullptr;
};

} // namespace qf::test

#pragma once

#include <QWidget>

namespace qf {

// The Settings window's frame: 740 × 520 on the window background. Closing it destroys it.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 740;
    static constexpr int kHeight = 520;

    explicit SettingsWindow(QWidget* parent = nullptr);
};

} // namespace qf

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace qf {

// The number a label shows, rolling to a new value: every frame is written by the formatter of
// the final text, so the last frame is exactly the text shown without motion. It belongs to its
// label, and so does its animation. Under reduced motion a new value shows at once.
class NumberRoll : public QObject
{
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;

    // The label's roll, made on first use.
    static NumberRoll* of(QLabel* label);
    // The label's roll if it has one.
    static NumberRoll* find(const QLabel* label);

    // Shows the value at once.
    void show(double value, Format format);
    // Rolls from the value shown now to this one, while the label is on screen; a roll under way
    // turns to the new value from where it stands.
    void rollTo(double value, Format format);
    // Rolls to the value shown from an earlier one, such as the same figure of the widget this
    // label replaces.
    void rollFrom(double from);
    // A text with no number: shows at once and ends any roll.
    void showText(const QString& text);

    // The value the label ends on; none after a text without a number.
    std::optional<double> value() const { return m_target; }
    // The value shown now, which a roll under way has not brought to the end yet.
    std::optional<double> shownValue() const;
    // The text the label ends on.
    QString finalText() const;
    bool rolling() const;
    QVariantAnimation* animation() const { return m_animation; }

private:
    explicit NumberRoll(QLabel* label);
    void start(double from, double to);

    QLabel* m_label;
    Format m_format;
    std::optional<double> m_target;
    double m_shown = 0;
    QString m_text;
    QVariantAnimation* m_animation;
};

} // namespace qf

#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace qf {

// The key a page highlights: the slice or legend row under the pointer. One page owns it and
// every donut and legend row on that page shares it, so a key highlights everywhere at once.
class HoverKey : public QObject
{
    Q_OBJECT

public:
    explicit HoverKey(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<QString>& key() const { return m_key; }
    void setKey(const std::optional<QString>& key);
    void clear() { setKey(std::nullopt); }

signals:
    void keyChanged();

private:
    std::optional<QString> m_key;
};

} // namespace qf

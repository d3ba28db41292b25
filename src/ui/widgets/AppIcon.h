#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace qf {

struct TrackedApp;
class AppIconPlaceholder;

// The first characters of the first two words that begin with a letter, upper-cased; words
// are separated by spaces. Empty when no word begins with a letter.
QString appInitials(const QString& name);

// One of seven fixed colours, picked by the sum of the name's code points, so that an app keeps
// its colour for as long as it keeps its name. The same in light and dark.
QColor appPlaceholderColor(const QString& name);

// The rounded square of an app without an icon: its initials in white on its colour.
class AppIconPlaceholder : public QWidget
{
    Q_OBJECT

public:
    AppIconPlaceholder(const QString& name, int size, QWidget* parent = nullptr);

    const QString& initials() const { return m_initials; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QString m_initials;
    QColor m_color;
};

// An app's icon in a size × size rounded square: the stored icon when it decodes as an image,
// else the placeholder of its name.
class AppIcon : public QWidget
{
    Q_OBJECT

public:
    AppIcon(const TrackedApp& app, int size, QWidget* parent = nullptr);

    // Another read of the app: the icon is decoded again only when its data or name changed.
    void setApp(const TrackedApp& app);

    // Null when the stored icon is drawn.
    AppIconPlaceholder* placeholder() const { return m_placeholder; }
    // The decoded icon; null while the placeholder shows.
    const QImage& image() const { return m_image; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The placeholder of the name while no stored icon decodes.
    void showPlaceholder();

    int m_size;
    QString m_name;
    std::optional<QByteArray> m_iconData;
    QImage m_image;
    QImage m_rendered; // the image in its rounded square, at the last device pixel ratio
    AppIconPlaceholder* m_placeholder = nullptr;
};

} // namespace qf

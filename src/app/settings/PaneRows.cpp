/*
 * Supplies the parts that Settings panes build their rows from: a styled button, a text row and a
 * set of copy buttons. CopyButtons::make() registers a button under its key and ties its click to
 * copy(), which fills the clipboard and then relabels the whole set. The buttons start without a
 * parent; PaneTextRow::addButton() gives them one.
 */
#include "app/settings/PaneRows.h"

#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QVBoxLayout>

namespace qf {

HoverButton* paneButton(const QString& text, QWidget* parent)
{
    auto* button = new HoverButton(text, parent);
    button->setVariant(HoverButton::Variant::bordered);
    button->setAnchor(ScaleAnchor::center);
    return button;
}

void copyPlainText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    data->setText(text);
    // The clipboard takes ownership of the data, so it isn't deleted here.
    clipboard->setMimeData(data);
}

PaneTextRow::PaneTextRow(const QString& title, QWidget* parent) : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(2);
    m_title = new PlainLabel(title, FontRole::text, this);
    m_title->setColor(PaletteColor::ink);
    m_title->setWordWrap(true);
    m_lines->addWidget(m_title);
    // The stretch gives the text all spare width, which pushes buttons added later to the trailing
    // edge.
    m_row->addLayout(m_lines, 1);
}

PlainLabel* PaneTextRow::addLine(const QString& text, ColorRef color)
{
    auto* line = new PlainLabel(text, FontRole::detail, this);
    line->setColor(color);
    line->setWordWrap(true);
    m_lines->addWidget(line);
    return line;
}

void PaneTextRow::addButton(QAbstractButton* button)
{
    button->setParent(this);
    m_row->addWidget(button, 0, Qt::AlignVCenter);
}

HoverButton* CopyButtons::make(const QString& key, const QString& text)
{
    HoverButton* button = paneButton(QStringLiteral("Copy"));
    button->setObjectName(QStringLiteral("copy:") + key);
    // As wide as "Copied", so that the row keeps its place when the title changes.
    button->setMinimumLabelWidth(QFontMetrics(Fonts::text()).horizontalAdvance(QStringLiteral("Copied")));
    // Key and text are captured by value: the button goes on copying the text it was made with.
    connect(button, &QAbstractButton::clicked, this, [this, key, text] { copy(key, text); });
    // The map doesn't own the buttons, yet copy() touches each one, so they must live as long as
    // copying can happen. Keys must differ, since a second button under the same key takes the
    // first one's place in the map.
    m_buttons.insert(key, button);
    return button;
}

void CopyButtons::copy(const QString& key, const QString& text)
{
    copyPlainText(text);
    m_copied = key;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setText(it.key() == key ? QStringLiteral("Copied") : QStringLiteral("Copy"));
}

} // namespace qf

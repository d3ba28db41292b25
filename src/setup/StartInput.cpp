/*
 * Lets the user enter one value in a boxed line, with a mark beside it that the owner sets.
 * Typing, pasting and setText all end in the line edit's textChanged signal, so changed is the one
 * place where a new value gets its font, is cleaned and is reported to the owner's callback. When
 * cleaning alters the value, changed writes it back, which emits the signal again; m_writingBack
 * stops that nested round from reporting a second time.
 */
#include "setup/StartInput.h"

#include "ui/widgets/SymbolIcon.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace qf {

namespace {

constexpr int kPasteButtonPadding = 12;

bool isTrimmed(QChar c)
{
    switch (c.unicode()) {
    case 0x0022:
    case 0x0027:
    case 0x201C:
    case 0x201D:
    case 0x2018:
    case 0x2019:
        return true;
    default:
        return c.isSpace();
    }
}

// The rounded surface box behind the row.
class InputBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, Palette::surface());
        QPainterPath border;
        // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole stroke
        // inside the widget, and 10 - 0.5 = 9.5 keeps its corners concentric with the fill.
        border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
        p.setPen(QPen(Palette::hairline(), 1));
        p.drawPath(border);
    }
};

} // namespace

StartInput::StartInput(Symbol icon, const QString& prompt, const QString& text, bool ok,
                       std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new InputBox(this);
    outer->addWidget(box);

    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);

    auto* iconWidget = new SymbolIcon(icon, 16, box);
    iconWidget->setColor(PaletteColor::inkSecondary);
    row->addWidget(iconWidget);

    m_field = new QLineEdit(text, box);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(prompt);
    m_field->setAccessibleName(prompt);
    showFontFor(text);
    // The box draws the background; the field itself stays transparent on it.
    QPalette transparent = m_field->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(transparent);
    row->addWidget(m_field, 1);

    m_okMark = new SymbolIcon(Symbol::checkCircle, 16, box);
    m_okMark->setObjectName(QStringLiteral("okMark"));
    m_okMark->setColor(PaletteColor::teal);
    m_okMark->setAccessibleName(QStringLiteral("Looks right"));
    row->addWidget(m_okMark);

    m_pasteButton = new QPushButton(QStringLiteral("Paste"), box);
    m_pasteButton->setObjectName(QStringLiteral("pasteButton"));
    m_pasteButton->setAutoDefault(false);
    // As wide as its word: the style's wider minimum would take the room a whole Issuer ID needs.
    m_pasteButton->setFixedWidth(m_pasteButton->fontMetrics().horizontalAdvance(m_pasteButton->text()) +
                                 2 * kPasteButtonPadding);
    row->addWidget(m_pasteButton);

    m_field->home(false); // a long value shows its beginning
    m_ok = !ok; // so that setMark applies the first value
    setOk(ok);
    // Connected after the first text is in place, so that text is neither cleaned nor reported.
    connect(m_field, &QLineEdit::textChanged, this, &StartInput::changed);
    connect(m_pasteButton, &QPushButton::clicked, this, &StartInput::paste);
}

QString StartInput::text() const
{
    return m_field->text();
}

void StartInput::setText(const QString& text)
{
    m_field->setText(text);
}

void StartInput::setOk(bool ok)
{
    setMark(ok, false);
}

void StartInput::setMark(bool ok, bool rejected)
{
    // A refusal is folded in before the comparison: (true, true) and (false, true) become the same
    // state, and isOk() is false in both.
    ok = ok && !rejected;
    if (ok == m_ok && rejected == m_rejected)
        return;
    m_ok = ok;
    m_rejected = rejected;
    m_okMark->setSymbol(rejected ? Symbol::exclamationCircle : Symbol::checkCircle);
    m_okMark->setColor(rejected ? PaletteColor::coral : PaletteColor::teal);
    m_okMark->setAccessibleName(rejected ? QStringLiteral("Not accepted") : QStringLiteral("Looks right"));
    m_okMark->setVisible(ok || rejected);
}

void StartInput::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    // Already clean, so changed has nothing to write back. A clipboard holding only quotes or
    // blanks empties the field.
    m_field->setText(clean(data->text()));
}

QString StartInput::clean(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start]))
        ++start;
    while (end > start && isTrimmed(text[end - 1]))
        --end;
    QString out = text.mid(start, end - start);
    // Only U+0020 goes here; a tab between two characters stays. The first and last characters are
    // already ones that isTrimmed refuses, so removing inner spaces exposes nothing new to trim.
    out.remove(QChar(u' '));
    return out;
}

void StartInput::showFontFor(const QString& value)
{
    // Identifiers read best in fixed pitch; the prompt is a sentence, and in fixed pitch an
    // example Issuer ID with its "e.g." wouldn't fit the box.
    m_field->setFont(value.isEmpty() ? Fonts::detail() : Fonts::monospace());
}

void StartInput::changed(const QString& value)
{
    // Must come before the guard: typing a single space sets the fixed-pitch font, the write-back
    // then empties the field, and the nested call restores the prompt's font.
    showFontFor(value);
    if (m_writingBack)
        return;
    const QString cleaned = clean(value);
    if (cleaned != value) {
        // The cursor stays after the same characters it was after.
        const qsizetype cursor = m_field->cursorPosition();
        // The added x keeps a quote just before the cursor from being trimmed as if it ended the
        // value. For "ab cd" with the cursor at 3, "ab x" cleans to "abx", which gives 3 - 1 = 2.
        const qsizetype keptBefore = clean(value.left(cursor) + QStringLiteral("x")).size() - 1;
        m_writingBack = true;
        m_field->setText(cleaned);
        // A trailing quote needs the upper bound: with the cursor after it, keptBefore counts the
        // quote although cleaning removed it.
        m_field->setCursorPosition(int(qBound<qsizetype>(0, keptBefore, cleaned.size())));
        m_writingBack = false;
    }
    if (m_onEdit)
        m_onEdit();
}

} // namespace qf

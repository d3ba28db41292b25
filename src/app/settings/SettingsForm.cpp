/*
 * Lays out a Settings pane as a scrolling column of sections, each a card of rows with optional
 * text above and below. SettingsForm::addSection() puts a section into the column, and
 * SettingsSection::addRow() puts widgets into its card. The card owns no list of rows: it walks
 * its own layout at paint time to place the dividers, so rows may be added or hidden later.
 * Colours are fetched at each paint, and a change of appearance only has to trigger a repaint.
 */
#include "app/settings/SettingsForm.h"

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr qreal kCardRadius = 10;
constexpr int kRowInset = 12;

// The card: surface with a hairline border, a hairline between rows.
class SectionCard : public QWidget
{
public:
    explicit SectionCard(QWidget* parent) : QWidget(parent)
    {
        connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        shape.addRoundedRect(frame, kCardRadius, kCardRadius);
        p.fillPath(shape, Palette::surface());
        p.setPen(QPen(Palette::hairline(), 1));
        p.drawPath(shape);
        // The cast relies on SettingsSection installing a QVBoxLayout on the card before it is
        // painted.
        const auto* rows = static_cast<QVBoxLayout*>(layout());
        // Starts at the second row, as a line belongs between two rows. Rows touch, so for a row
        // whose top is at 40 the line is centred on 39.5 and fills exactly the pixel row above it.
        for (int i = 1; i < rows->count(); ++i) {
            const QWidget* row = rows->itemAt(i)->widget();
            if (!row || !row->isVisible())
                continue;
            const qreal y = row->geometry().top() - 0.5;
            p.drawLine(QPointF(kRowInset, y), QPointF(width() - kRowInset, y));
        }
    }
};

} // namespace

SettingsSection::SettingsSection(const QString& header, const QString& footer, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Without a text no label is made and header() stays null; the footer below works the same
    // way.
    if (!header.isEmpty()) {
        m_header = new PlainLabel(header, FontRole::detail, this);
        QFont font = m_header->font();
        font.setWeight(QFont::DemiBold);
        m_header->setFont(font);
        m_header->setColor(PaletteColor::inkSecondary);
        m_header->setContentsMargins(kRowInset, 0, kRowInset, 0);
        column->addWidget(m_header);
    }
    m_card = new SectionCard(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
    if (!footer.isEmpty()) {
        m_footer = new PlainLabel(footer, FontRole::detail, this);
        m_footer->setColor(PaletteColor::inkSecondary);
        m_footer->setWordWrap(true);
        m_footer->setContentsMargins(kRowInset, 0, kRowInset, 0);
        column->addWidget(m_footer);
    }
}

void SettingsSection::addRow(QWidget* row)
{
    row->setParent(m_card);
    // These margins replace any the row widget had, but they add to those of its layout, which is
    // why row layouts here use zero margins. The sides match the inset of the header, footer and
    // dividers.
    row->setContentsMargins(kRowInset, 9, kRowInset, 9);
    m_rows->addWidget(row);
}

QWidget* labeledRow(const QString& label, QWidget* control, bool fill)
{
    // Returned without a parent; addRow() gives it one.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* text = new PlainLabel(label, FontRole::text, row);
    text->setColor(PaletteColor::ink);
    // A filling control may be many lines tall, so its label is held at the top; otherwise the
    // label has no alignment of its own and the stretch after it moves the control to the trailing
    // edge.
    line->addWidget(text, 0, fill ? Qt::AlignTop : Qt::Alignment());
    if (!fill)
        line->addStretch(1);
    control->setParent(row);
    line->addWidget(control, fill ? 1 : 0);
    // The label names the control for screen readers.
    control->setAccessibleName(label);
    return row;
}

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    content->setAutoFillBackground(false);
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(20, 20, 20, 20);
    m_sections->setSpacing(20);
    // This stretch must stay the last item: it takes the spare height and keeps the sections at
    // the top.
    m_sections->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    connect(&Theme::instance(), &Theme::darkChanged, viewport(), qOverload<>(&QWidget::update));
}

SettingsSection* SettingsForm::addSection(const QString& header, const QString& footer)
{
    auto* section = new SettingsSection(header, footer);
    addSection(section);
    return section;
}

void SettingsForm::addSection(SettingsSection* section)
{
    // Inserts just before the closing stretch: with two sections the layout counts 3 items, and
    // the new one goes in at index 2.
    m_sections->insertWidget(m_sections->count() - 1, section);
}

void SettingsForm::paintEvent(QPaintEvent*)
{
    // A scroll area receives the paint events of its viewport, so the painter has to be opened on
    // the viewport and not on the form.
    QPainter(viewport()).fillRect(viewport()->rect(), Palette::background());
}

} // namespace qf

#include "setup/PageLink.h"

#include "setup/SetupWidgets.h"
#include "setup/StartBlocks.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/HoverButton.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>

namespace qf {

namespace {

// Room for the field's frame and text margins.
constexpr int kFieldMargins = 16;
// The widest the field asks for beside its copy button within a step's card; a longer address
// scrolls inside it.
constexpr int kAddressMaxWidth = 300;

} // namespace

PageLink::PageLink(const QString& text, const QUrl& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("pageLink"));
    auto* column = columnLayout(this, 8);
    m_button = new HoverButton(Symbol::squareArrowOut, text, this);
    m_button->setVariant(HoverButton::Variant::bordered);
    m_button->setAnchor(ScaleAnchor::leading);
    connect(m_button, &QAbstractButton::clicked, this, &PageLink::open);
    column->addWidget(m_button, 0, Qt::AlignLeading);

    m_failure = new QWidget(this);
    m_failure->setObjectName(QStringLiteral("openFailure"));
    auto* note = columnLayout(m_failure, 6);
    note->addWidget(new StartProblem(QStringLiteral("Couldn't open a web browser. Copy the address into one:"), m_failure));
    auto* row = rowLayout(8);
    // A field, not a label: a long address scrolls inside it instead of widening the column.
    m_address = new QLineEdit(page.toString(), m_failure);
    m_address->setObjectName(QStringLiteral("pageAddress"));
    m_address->setReadOnly(true);
    m_address->setFont(Fonts::monospace(FontRole::detail));
    m_address->setCursorPosition(0);
    const int textWidth = m_address->fontMetrics().horizontalAdvance(m_address->text()) + kFieldMargins;
    m_address->setMinimumWidth(qMin(textWidth, kAddressMaxWidth));
    row->addWidget(m_address, 1);
    m_copy = new HoverButton(Symbol::twoSheets, QStringLiteral("Copy"), m_failure);
    m_copy->setObjectName(QStringLiteral("copyAddressButton"));
    m_copy->setVariant(HoverButton::Variant::bordered);
    connect(m_copy, &QAbstractButton::clicked, this, &PageLink::copy);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    note->addLayout(row);
    m_failure->hide();
    column->addWidget(m_failure);
}

void PageLink::open()
{
    const bool opened = QDesktopServices::openUrl(m_page);
    m_failure->setVisible(!opened);
}

void PageLink::copy()
{
    QGuiApplication::clipboard()->setText(m_page.toString());
    m_copy->setText(QStringLiteral("Copied"));
    m_copy->setSymbol(Symbol::checkmark);
    m_copy->updateGeometry();
}

} // namespace qf

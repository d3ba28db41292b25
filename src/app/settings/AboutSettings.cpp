/*
 * Shows the program's name, version and privacy note, and opens a sheet with the licence texts on
 * request. Both classes get their texts through a reader function, which the pane stores and
 * passes on when its button is clicked. The sheet lays out its whole content when it is
 * constructed, so licences are read only once the sheet is asked for.
 */
#include "app/settings/AboutSettings.h"

#include "app/settings/Acknowledgements.h"
#include "app/settings/LicenseTexts.h"
#include "app/settings/PaneRows.h"
#include "app/settings/SettingsForm.h"
#include "setup/SetupWidgets.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#ifndef QUILLFEN_VERSION
#error "QUILLFEN_VERSION comes from the project's version"
#endif

namespace qf {

namespace {

constexpr int kIconSize = 72;
constexpr int kSheetPadding = 20;
constexpr int kSheetSpacing = 12;
constexpr int kLicenseHeight = 220;

// Used for notices and licence texts, which the user can select and copy; the component lines made
// by lineLabel() aren't set selectable.
PlainLabel* licenseLabel(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, FontRole::detail, parent);
    label->setColor(PaletteColor::inkSecondary);
    label->setWordWrap(true);
    label->setSelectable(true);
    return label;
}

PlainLabel* lineLabel(const QString& text, QWidget* parent)
{
    auto* label = new PlainLabel(text, FontRole::text, parent);
    label->setColor(PaletteColor::ink);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString aboutVersionLine(const QString& version)
{
    // "1.2" gives "Version 1.2", and an empty version gives "Version ?".
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("?") : version);
}

// Fills a fixed-width column with the title, the icon theme's line, a scroll area of notices and
// licences, and the Done button. The reader is used only during construction, so a reference to it
// is enough.
AcknowledgementsSheet::AcknowledgementsSheet(const LicenseReader& readLicense, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("acknowledgements"));
    setWindowTitle(QStringLiteral("Acknowledgements"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, kSheetPadding);
    column->setSpacing(kSheetSpacing);

    auto* title = new PlainLabel(QStringLiteral("Acknowledgements"), FontRole::sectionTitle, this);
    title->setColor(PaletteColor::ink);
    column->addWidget(title);
    column->addWidget(lineLabel(QString::fromUtf16(kIconThemeLine), this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("licenses"));
    scroll->setFixedHeight(kLicenseHeight);
    // The content follows the viewport's width, so the labels wrap to fit; with the horizontal bar
    // off, wider text would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always visible bar keeps the wrapping width the same however long the texts are.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    auto* texts = new QWidget(scroll);
    texts->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(texts);
    // Room between the text and the scroll bar.
    stack->setContentsMargins(0, 0, 8, 0);
    stack->setSpacing(kSheetSpacing);
    stack->addWidget(licenseLabel(iconThemeLicenseText(), texts));
    // Each licence text shows once; the icon theme's is the LGPL 3.0.
    QSet<QString> shown{QString::fromUtf16(kLgpl3Resource)};
    for (const Acknowledgement& component : acknowledgements()) {
        PlainLabel* line = lineLabel(component.line, texts);
        m_lines.append(line);
        stack->addWidget(line);
        // A notice resource takes precedence over the notice text; the text is used only when no
        // resource is named.
        const QString notice =
            component.noticeResource.isEmpty() ? component.notice : readLicense(component.noticeResource);
        stack->addWidget(licenseLabel(notice, texts));
        for (const QString& resource : component.licenses) {
            // If two components list the same licence, the first gets the full text and the second
            // only the line pointing up to it. The order of the components therefore decides where
            // a text stands, and "above" stays true.
            if (shown.contains(resource)) {
                stack->addWidget(licenseLabel(QStringLiteral("The full text of the ") + licenseName(resource) +
                                                  QStringLiteral(" is above."),
                                              texts));
                continue;
            }
            shown.insert(resource);
            PlainLabel* text = licenseLabel(readLicense(resource), texts);
            text->setObjectName(resource);
            // Holds only the labels made in this loop, one for each resource shown in full; the
            // icon theme's licence label isn't among them.
            m_licenseTexts.insert(resource, text);
            stack->addWidget(text);
        }
    }
    stack->addStretch(1);
    scroll->setWidget(texts);
    column->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done = primaryButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("doneButton"));
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_done);
    column->addLayout(buttons);
    // The background colour is read from the palette at paint time, so a repaint is enough to
    // follow a theme change. qOverload<>() picks the update() that takes no arguments.
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

void AcknowledgementsSheet::paintEvent(QPaintEvent*)
{
    // The temporary painter lasts until the end of the statement, so painting has ended before the
    // function returns.
    QPainter(this).fillRect(rect(), Palette::background());
}

// Supplies the build's version and the bundled texts; the other constructor does all the building.
AboutSettings::AboutSettings(QWidget* parent)
    : AboutSettings(QStringLiteral(QUILLFEN_VERSION), bundledLicenseText, parent)
{
}

// The reader is kept as a member because a new sheet needs it whenever one is opened, long after
// construction.
AboutSettings::AboutSettings(const QString& version, LicenseReader readLicense, QWidget* parent)
    : QWidget(parent), m_readLicense(std::move(readLicense))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    SettingsSection* about = form->addSection();
    auto* identity = new QWidget;
    auto* line = new QHBoxLayout(identity);
    line->setSpacing(14);
    auto* icon = new QLabel(identity);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(kIconSize, kIconSize);
    // The size is in logical pixels and the ratio adds the detail: at a ratio of 2 the pixmap has
    // 144 × 144 pixels and still fills the 72 × 72 label.
    icon->setPixmap(appIcon().pixmap(QSize(kIconSize, kIconSize), qApp->devicePixelRatio()));
    line->addWidget(icon, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* name = new PlainLabel(QStringLiteral("Quillfen"), FontRole::titleBold, identity);
    name->setColor(PaletteColor::ink);
    names->addWidget(name);
    m_version = new PlainLabel(aboutVersionLine(version), FontRole::text, identity);
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setColor(PaletteColor::inkSecondary);
    m_version->setSelectable(true);
    names->addWidget(m_version);
    line->addLayout(names, 1);
    // 4 above and below the stack, beyond the row's own margins.
    line->setContentsMargins(0, 4, 0, 4);
    about->addRow(identity);

    auto* privacy = new PlainLabel(QStringLiteral("Your data stays on this computer. Quillfen only reads from App Store "
                                                  "Connect, and your key is kept in this computer's keyring."),
                                   FontRole::text);
    privacy->setColor(PaletteColor::ink);
    privacy->setWordWrap(true);
    about->addRow(privacy);

    m_show = paneButton(QStringLiteral("Show…"));
    m_show->setObjectName(QStringLiteral("showAcknowledgements"));
    connect(m_show, &QAbstractButton::clicked, this, &AboutSettings::showSheet);
    form->addSection()->addRow(labeledRow(QStringLiteral("Acknowledgements"), m_show));
}

void AboutSettings::showSheet()
{
    // Allows one sheet at a time. m_sheet has to be null again once a sheet has deleted itself, or
    // the button would stay without effect.
    if (m_sheet)
        return;
    // window() is asked at the click, not in the constructor, where the pane may not yet be inside
    // its final window. As the parent, that window is the one the sheet blocks.
    m_sheet = new AcknowledgementsSheet(m_readLicense, window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, unlike exec(), so no nested event loop runs. Done ends the sheet
    // through accept(), which also deletes it because of the attribute set above.
    m_sheet->open();
}

} // namespace qf

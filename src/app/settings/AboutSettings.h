#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace qf {

class HoverButton;
class PlainLabel;

// "Version " and the version, "?" when it is unknown.
QString aboutVersionLine(const QString& version);

// Gives the text of a licence or notice resource; empty when it can't be read.
using LicenseReader = std::function<QString(const QString& resource)>;

// The sheet of acknowledgements: the icon theme's line and licence, then each component the
// program is built on with its notice and licence texts. "Done" and Return close it.
class AcknowledgementsSheet : public QDialog
{
    Q_OBJECT

public:
    explicit AcknowledgementsSheet(const LicenseReader& readLicense, QWidget* parent = nullptr);

    HoverButton* doneButton() const { return m_done; }
    // The components' acknowledgement lines, in order.
    const QList<PlainLabel*>& lines() const { return m_lines; }
    // The full licence text read from the resource, once each.
    PlainLabel* licenseText(const QString& resource) const { return m_licenseTexts.value(resource); }

    static constexpr int kWidth = 460;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HoverButton* m_done;
    QList<PlainLabel*> m_lines;
    QHash<QString, PlainLabel*> m_licenseTexts;
};

// The About pane: the icon, name and version, where the user's data stays, and the
// acknowledgements.
class AboutSettings : public QWidget
{
    Q_OBJECT

public:
    // version: the program's version. readLicense: asked for the texts when the sheet opens.
    explicit AboutSettings(QWidget* parent = nullptr);
    AboutSettings(const QString& version, LicenseReader readLicense, QWidget* parent = nullptr);

    PlainLabel* versionText() const { return m_version; }
    HoverButton* showButton() const { return m_show; }
    // While it is open.
    AcknowledgementsSheet* sheet() const { return m_sheet; }

private:
    void showSheet();

    LicenseReader m_readLicense;
    PlainLabel* m_version;
    HoverButton* m_show;
    QPointer<AcknowledgementsSheet> m_sheet;
};

} // namespace qf

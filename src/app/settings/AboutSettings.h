#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace qf {

class HoverButton;
class PlainLabel;

// "Version " and the version, "?" when it is unknown.
QString aboutVersionLine(const QString& version);

// The sheet of acknowledgements: the icon theme's and Qt's lines with their licence texts.
// "Done" and Return close it.
class AcknowledgementsSheet : public QDialog
{
    Q_OBJECT

public:
    AcknowledgementsSheet(const QString& qtLicense, QWidget* parent = nullptr);

    HoverButton* doneButton() const { return m_done; }
    PlainLabel* qtLicenseText() const { return m_qtLicense; }

    static constexpr int kWidth = 460;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HoverButton* m_done;
    PlainLabel* m_qtLicense;
};

// The About pane: the icon, name and version, where the user's data stays, and the
// acknowledgements.
class AboutSettings : public QWidget
{
    Q_OBJECT

public:
    // version: the program's version. qtLicense: Qt's licence text, asked for when the sheet opens.
    explicit AboutSettings(QWidget* parent = nullptr);
    AboutSettings(const QString& version, std::function<QString()> qtLicense, QWidget* parent = nullptr);

    PlainLabel* versionText() const { return m_version; }
    HoverButton* showButton() const { return m_show; }
    // While it is open.
    AcknowledgementsSheet* sheet() const { return m_sheet; }

private:
    void showSheet();

    std::function<QString()> m_qtLicense;
    PlainLabel* m_version;
    HoverButton* m_show;
    QPointer<AcknowledgementsSheet> m_sheet;
};

} // namespace qf

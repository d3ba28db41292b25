#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace qf {

class CopyButtons;
class HoverButton;
class PlainLabel;

// The Support pane: the support address with a copy button and, when the desktop has a mail
// program, a button that opens a prepared message in it; the user's details to copy into web
// mail; and the product's web site.
class SupportSettings : public QWidget
{
    Q_OBJECT

public:
    // mailApp: the name of the desktop's mail program, none without one. diagnostics: the
    // user's details, on two lines.
    explicit SupportSettings(const std::optional<QString>& mailApp, QWidget* parent = nullptr);
    SupportSettings(const std::optional<QString>& mailApp, const QString& diagnostics, QWidget* parent = nullptr);

    CopyButtons& copyButtons() const { return *m_copy; }
    // Null without a mail program.
    HoverButton* openMailButton() const { return m_openMail; }
    HoverButton* openWebsiteButton() const { return m_openWebsite; }
    PlainLabel* detailsText() const { return m_details; }
    PlainLabel* websiteText() const { return m_website; }

private:
    CopyButtons* m_copy;
    HoverButton* m_openMail = nullptr;
    HoverButton* m_openWebsite;
    PlainLabel* m_details;
    PlainLabel* m_website;
};

} // namespace qf

#include "ui/widgets/PlainText.h"

namespace qf {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // A leading <qt> makes Qt treat the rest as rich text, so the escapes are undone on show.
    return QStringLiteral("<qt>") + html + QStringLiteral("</qt>");
}

QString menuText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

QString boldSpansHtml(const QString& text)
{
    const QStringList parts = text.split(QStringLiteral("**"));
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString escaped = parts[i].toHtmlEscaped();
        // Odd parts sit between a pair of markers; an unpaired last marker stays as written.
        const bool inside = (i % 2) == 1;
        if (inside && i == parts.size() - 1)
            html += QStringLiteral("**") + escaped;
        else if (inside)
            html += QStringLiteral("<b>") + escaped + QStringLiteral("</b>");
        else
            html += escaped;
    }
    return html;
}

QMessageBox* plainMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons, QWidget* parent)
{
    auto* box = new QMessageBox(icon, title, QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace qf

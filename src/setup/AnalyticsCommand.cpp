/*
 * Builds the text a user pastes into a terminal: a shell command that writes a script to a
 * temporary directory, runs it and removes the directory. analyticsCommand puts the issuer, the
 * base address and the apps in front of the bundled script body as shell variables. Each of these
 * values goes through bashLiteral, which keeps it on one line.
 */
#include "setup/AnalyticsCommand.h"

#include "connect/ASCClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace qf {

namespace {

bool isAsciiDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Compares with '0' to '9' because QChar::isDigit would also accept the digits of other
    // scripts.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The text as a JSON string, quotes included.
QString jsonString(const QString& text)
{
    // The text is wrapped in an array and the outer brackets are cut off again: ["a"] becomes "a"
    // with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString scriptBody()
{
    QFile file(QStringLiteral(":/qf/setup/analytics-script.sh"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the analytics script resource is missing");
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString bashLiteral(const QString& text)
{
    QString out = QStringLiteral("$'");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\'':
            out += QStringLiteral("\\'");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            // Always two hex digits, since bash reads at most two after \x: character 1 followed
            // by "2" becomes \x012 and still reads as two characters.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'\'';
    return out;
}

QString analyticsCommand(const QString& issuerID, const QList<OffApp>& apps)
{
    QStringList appLines;
    for (const OffApp& app : apps) {
        if (isAsciiDigits(app.id))
            appLines.append(QStringLiteral("    ") + bashLiteral(app.id) + u' ' + bashLiteral(app.name));
    }
    if (appLines.isEmpty())
        appLines.append(QString());

    // The quotes around the first QUILLFEN stop the outer shell from expanding anything in the
    // lines up to the closing one, so the script is written exactly as it stands here.
    QStringList lines{
        QStringLiteral("d=$(mktemp -d) && cat > \"$d/quillfen-analytics.sh\" <<'QUILLFEN'"),
        QStringLiteral("# Quillfen: turn on App Store analytics reports for your apps. Runs only on this computer."),
        QStringLiteral("# It reads your Admin key file here in a terminal and sends one kind of request to Apple:"),
        QStringLiteral("# \"create an analytics report request\". It saves nothing. Quillfen never sees the key."),
        QStringLiteral("export LC_ALL=C.UTF-8"),
        QString(),
        QStringLiteral("issuerID=") + bashLiteral(issuerID),
        QStringLiteral("issuerJSON=") + bashLiteral(jsonString(issuerID)),
        QStringLiteral("base=") + bashLiteral(ASCClient::baseAddress()),
        QStringLiteral("apps=("),
    };
    lines += appLines;
    lines += {QStringLiteral(")"), QString()};

    QString body = scriptBody();
    // The join below adds a line break after the body, so keeping its own would leave an empty
    // line before the closing word.
    if (body.endsWith(u'\n'))
        body.chop(1);
    lines += body;
    lines += {QStringLiteral("QUILLFEN"), QStringLiteral("bash \"$d/quillfen-analytics.sh\"; rm -rf \"$d\"")};
    return lines.join(u'\n');
}

} // namespace qf

/*
 * Gathers the "Name: value" lines a child process prints, blocking for more output until the
 * report day line is in or a wait fails.
 */
#include "support/FakeAccountOutput.h"

#include <QProcess>

namespace qf::test {

QHash<QString, QString> readFakeAccount(QProcess& fake, int timeoutMs)
{
    QHash<QString, QString> values;
    while (!values.contains(QStringLiteral("Reports for"))) {
        if (!fake.canReadLine() && !fake.waitForReadyRead(timeoutMs))
            break;
        while (fake.canReadLine()) {
            const QString line = QString::fromUtf8(fake.readLine()).trimmed();
            const qsizetype colon = line.indexOf(QLatin1String(": "));
            // A repeated name keeps its last value.
            if (colon > 0 && !line.contains(u'='))
                values.insert(line.left(colon), line.mid(colon + 2));
        }
    }
    return values;
}

} // namespace qf::test

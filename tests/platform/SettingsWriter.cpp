// Helper for the settings tests: a second process that writes its own keys to a shared file.
// Usage: settings_writer <file> <key prefix> <count>
// It waits for one line on standard input before writing, so that the test can start the
// writers together.

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString path = args.at(1);
    const QString prefix = args.at(2);
    const int count = args.at(3).toInt();

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 3;
    input.readLine();

    qf::Settings settings(path);
    for (int i = 0; i < count; ++i) {
        settings.setValue(prefix + QString::number(i), i);
        settings.setValue(prefix + QStringLiteral("last"),
                          QVariantMap{{QStringLiteral("index"), i},
                                      {QStringLiteral("at"), QDateTime::fromMSecsSinceEpoch(i, Qt::UTC)}});
        settings.sync();
    }
    return 0;
}

/*
 * Makes private keys for tests with the openssl command-line program and moves whole files to and
 * from disk. Kinds other than "rsa" start as an unencrypted PKCS#8 key held in memory, which a
 * second openssl run may convert before it is written. Failures are reported to the running test,
 * not to the caller.
 */
#include "KeyFiles.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace qf::test {

QByteArray runOpenssl(const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    // Ends openssl's standard input. A command that reads its key from there would otherwise wait
    // for more until the 30 seconds run out.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(30000);
    EXPECT_TRUE(finished && process.exitCode() == 0)
        << "openssl " << arguments.join(u' ').toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

void writeOpensslKey(const QString& path, const QString& kind)
{
    if (kind == QLatin1String("rsa")) {
        runOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"), path});
        return;
    }
    const QString curve = kind == QLatin1String("p384") ? QStringLiteral("P-384") : QStringLiteral("P-256");
    // With no -out argument the key comes back as output, so "sec1" and "encrypted" can feed it to
    // a second run.
    const QByteArray pkcs8 =
        runOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:") + curve});
    if (kind == QLatin1String("sec1")) {
        writeFile(path, runOpenssl({QStringLiteral("ec")}, pkcs8));
    } else if (kind == QLatin1String("encrypted")) {
        writeFile(path, runOpenssl({QStringLiteral("pkey"), QStringLiteral("-aes256"), QStringLiteral("-passout"),
                                    QStringLiteral("pass:a passphrase")},
                                   pkcs8));
    } else {
        writeFile(path, pkcs8);
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace qf::test

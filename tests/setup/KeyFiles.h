#pragma once

#include <QString>

namespace qf::test {

// Runs the openssl program with the arguments; fails the test when it fails. Returns its output.
QByteArray runOpenssl(const QStringList& arguments, const QByteArray& input = {});

// Writes a new private key made by the openssl program to `path`: "p256" (PKCS#8), "sec1"
// (P-256, "EC PRIVATE KEY"), "p384", "rsa" or "encrypted" (P-256 under a passphrase).
void writeOpensslKey(const QString& path, const QString& kind);

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace qf::test

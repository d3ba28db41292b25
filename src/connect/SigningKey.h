#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace qf {

// A P-256 private key for ES256 signatures. Immutable once made, so one value may sign from
// several threads at once. The key material is never put into an error text.
class SigningKey
{
public:
    // Reads a PEM private key (PKCS#8 "PRIVATE KEY" or SEC1 "EC PRIVATE KEY") on the P-256 curve.
    // Throws KeyParseError (declared in connect/ASCClient.h) for anything else.
    static std::shared_ptr<const SigningKey> fromPem(const QString& pem);

    // True when fromPem would accept the text.
    static bool isValidPem(const QString& pem);

    // ECDSA P-256 over SHA-256 of `message`, as the 64 bytes r then s, each big-endian and
    // left-padded to 32 bytes. Throws std::runtime_error when signing fails.
    QByteArray sign(const QByteArray& message) const;

    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

private:
    struct Impl;
    explicit SigningKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace qf

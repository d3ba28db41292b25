#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace qf {

// The connected App Store Connect API key: the only credentials the system has.
struct Credentials
{
    enum class Step { key, issuer, vendor, connection };

    struct Problem
    {
        Step step;
        QString message;
        bool operator==(const Problem&) const = default;
    };

    QString keyID;
    QString issuerID;
    QString vendorNumber;
    QString p8; // the key file's text; never logged or shown

    bool operator==(const Credentials&) const = default;

    void save() const;                        // throws CredentialsError
    static std::optional<Credentials> load(); // nothing on any failure
    // Nothing when no key is stored; throws KeyringLockedError when the keyring stays locked,
    // CredentialsError when it can't be read or the stored key doesn't decode.
    static std::optional<Credentials> read();
    static void remove();                     // throws CredentialsError; a missing item is fine
    // The Key ID in a key file's name ("AuthKey_ABCDE12345.p8" gives "ABCDE12345").
    static std::optional<QString> keyIDFromFileName(const QString& fileName);

    // Proves the key with two read-only requests; nothing when it works.
    static std::optional<Problem> check(const Credentials& credentials);
};

class CredentialsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The key may be stored, but the keyring is locked and wasn't unlocked.
class KeyringLockedError : public CredentialsError
{
public:
    using CredentialsError::CredentialsError;
};

} // namespace qf

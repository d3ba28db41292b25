/*
 * Stores the App Store Connect key as one compact JSON object in the secret store and reads it
 * back. Writing and reading share the same four member names, so renaming one makes entries
 * already stored fail to decode. Store errors are rethrown as CredentialsError or its subclass
 * KeyringLockedError, and load turns every failure into nothing. The file name parser works on
 * text alone and never touches the store.
 */
#include "connect/Credentials.h"

#include "platform/SecretStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qf {
namespace {

constexpr const char* kKeyID = "keyID";
constexpr const char* kIssuerID = "issuerID";
constexpr const char* kVendorNumber = "vendorNumber";
constexpr const char* kP8 = "p8";

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// The backend's message goes between the parentheses; it never holds the secret itself.
QString withReason(const char* prefix, const std::exception& error)
{
    return QString::fromUtf8(prefix) + QString::fromUtf8(error.what()) + QStringLiteral(").");
}

} // namespace

void Credentials::save() const
{
    const QJsonObject object{
        {kKeyID, keyID},
        {kIssuerID, issuerID},
        {kVendorNumber, vendorNumber},
        {kP8, p8},
    };
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    try {
        secretStore()->write(json);
    } catch (const SecretStoreError& error) {
        // The throw below skips the wipe after the try block, so this path needs its own.
        wipeSecret(json);
        throw CredentialsError(withReason("Couldn't save the key to the keyring (", error).toStdString());
    }
    wipeSecret(json);
}

std::optional<Credentials> Credentials::read()
{
    std::optional<QByteArray> stored;
    try {
        stored = secretStore()->read();
    } catch (const SecretStoreLockedError& error) {
        // The separate type lets a caller tell a locked keyring from a broken one, while a handler
        // for CredentialsError still catches both.
        throw KeyringLockedError(withReason("Couldn't read the keyring (", error).toStdString());
    } catch (const SecretStoreError& error) {
        throw CredentialsError(withReason("Couldn't read the keyring (", error).toStdString());
    }
    if (!stored)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*stored);
    // The parsed document has its own copy of the data, so the raw bytes can go now, before the
    // checks below that may throw.
    wipeSecret(*stored);
    const QJsonObject object = document.object();
    for (const char* member : {kKeyID, kIssuerID, kVendorNumber, kP8}) {
        // Text that isn't JSON gives a document that is no object and fails on the first pass. An
        // empty string passes, since only the kind is checked.
        if (!document.isObject() || !object.value(QLatin1String(member)).isString())
            throw CredentialsError("The stored App Store Connect key couldn't be decoded.");
    }
    return Credentials{
        object.value(QLatin1String(kKeyID)).toString(),
        object.value(QLatin1String(kIssuerID)).toString(),
        object.value(QLatin1String(kVendorNumber)).toString(),
        object.value(QLatin1String(kP8)).toString(),
    };
}

std::optional<Credentials> Credentials::load()
{
    try {
        return read();
    } catch (...) {
        // An unreachable or locked store reads as "not connected", which the caller reports.
        return std::nullopt;
    }
}

void Credentials::remove()
{
    try {
        secretStore()->remove();
    } catch (const SecretStoreError& error) {
        throw CredentialsError(
            withReason("Couldn't remove the App Store Connect key from the keyring (", error).toStdString());
    }
}

std::optional<QString> Credentials::keyIDFromFileName(const QString& fileName)
{
    static const QString prefix = QStringLiteral("AuthKey_");
    if (!fileName.startsWith(prefix, Qt::CaseSensitive))
        return std::nullopt;
    qsizetype end = prefix.size();
    while (end < fileName.size() && isAsciiLetterOrDigit(fileName.at(end)))
        ++end;
    // The run of letters and digits must be at least 10 long, and only its first 10 are used:
    // "AuthKey_ABC.p8" has a run of 3 and gives nothing.
    if (end - prefix.size() < 10)
        return std::nullopt;
    return fileName.mid(prefix.size(), 10);
}

} // namespace qf

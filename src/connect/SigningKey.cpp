/*
 * Reads a P-256 private key from PEM text with OpenSSL and signs messages for ES256. Loading and
 * validating share one reader, so they can't disagree about which keys are accepted. Signing
 * yields DER from OpenSSL, which is then repacked into the fixed 64 bytes that ES256 tokens use.
 * The small deleter types free the OpenSSL objects on every early return or throw.
 */
#include "connect/SigningKey.h"

#include "connect/ASCClient.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace qf {

namespace {

const char* const kKeyParseSentence = "The stored key isn't a valid App Store Connect key.";

struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct PkeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct MdCtxFree { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
struct SigFree { void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); } };

// An encrypted key would otherwise make OpenSSL ask for a passphrase on the terminal.
int refusePassphrase(char*, int, int, void*)
{
    // A negative length makes the read fail, so an encrypted key is rejected like any unreadable
    // one.
    return -1;
}

std::unique_ptr<EVP_PKEY, PkeyFree> readP256PrivateKey(const QString& pem)
{
    const QByteArray bytes = pem.toUtf8();
    // The BIO reads from bytes without copying them, so bytes must outlive it; declared earlier,
    // it is destroyed later.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
    if (!bio)
        return nullptr;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassphrase, nullptr));
    // The error queue is per thread; leave nothing behind for unrelated OpenSSL users.
    ERR_clear_error();
    if (!key || !EVP_PKEY_is_a(key.get(), "EC"))
        return nullptr;
    char group[64] = {};
    size_t groupLength = 0;
    if (!EVP_PKEY_get_group_name(key.get(), group, sizeof group, &groupLength))
        return nullptr;
    const QByteArray name(group, static_cast<qsizetype>(groupLength));
    // All three names mean the same curve. Another one must not get through: P-384, for instance,
    // has 48-byte r and s values, which don't fit the 32-byte halves that sign writes.
    if (name != "prime256v1" && name != "P-256" && name != "secp256r1")
        return nullptr;
    return key;
}

} // namespace

struct SigningKey::Impl
{
    std::unique_ptr<EVP_PKEY, PkeyFree> key;
};

SigningKey::SigningKey(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Defined here, where Impl is complete, because unique_ptr can't delete an incomplete type.
SigningKey::~SigningKey() = default;

std::shared_ptr<const SigningKey> SigningKey::fromPem(const QString& pem)
{
    auto key = readP256PrivateKey(pem);
    if (!key)
        throw KeyParseError(kKeyParseSentence);
    auto impl = std::make_unique<Impl>();
    impl->key = std::move(key);
    // The constructor is private, so std::make_shared couldn't call it.
    return std::shared_ptr<const SigningKey>(new SigningKey(std::move(impl)));
}

bool SigningKey::isValidPem(const QString& pem)
{
    return readP256PrivateKey(pem) != nullptr;
}

QByteArray SigningKey::sign(const QByteArray& message) const
{
    // Each call makes its own context and shares only the key, which is what lets several threads
    // sign with one object.
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_impl->key.get()) != 1) {
        ERR_clear_error();
        throw std::runtime_error("The request couldn't be signed.");
    }
    const auto* input = reinterpret_cast<const unsigned char*>(message.constData());
    size_t derLength = 0;
    // With no output buffer this call only reports the largest size the signature may take.
    if (EVP_DigestSign(context.get(), nullptr, &derLength, input, static_cast<size_t>(message.size())) != 1) {
        ERR_clear_error();
        throw std::runtime_error("The request couldn't be signed.");
    }
    QByteArray der(static_cast<qsizetype>(derLength), '\0');
    auto* derBytes = reinterpret_cast<unsigned char*>(der.data());
    // This call sets derLength to the bytes really written, often fewer than der holds, so the
    // parser below is given derLength and not der.size().
    if (EVP_DigestSign(context.get(), derBytes, &derLength, input, static_cast<size_t>(message.size())) != 1) {
        ERR_clear_error();
        throw std::runtime_error("The request couldn't be signed.");
    }

    // d2i_ECDSA_SIG moves the pointer it is given, so it gets a copy.
    const unsigned char* cursor = derBytes;
    std::unique_ptr<ECDSA_SIG, SigFree> signature(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(derLength)));
    if (!signature) {
        ERR_clear_error();
        throw std::runtime_error("The request couldn't be signed.");
    }
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    // r and s still belong to signature, which must live until both are written out.
    ECDSA_SIG_get0(signature.get(), &r, &s);

    // DER drops leading zero bytes of r and s; the raw form keeps both at exactly 32 bytes.
    QByteArray raw(64, '\0');
    auto* rawBytes = reinterpret_cast<unsigned char*>(raw.data());
    // An r of 31 bytes gets one zero in front, so s still starts at byte 32; a number too big for
    // 32 bytes returns -1 and throws.
    if (BN_bn2binpad(r, rawBytes, 32) != 32 || BN_bn2binpad(s, rawBytes + 32, 32) != 32)
        throw std::runtime_error("The request couldn't be signed.");
    return raw;
}

} // namespace qf

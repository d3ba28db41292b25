// The PEM private key reader of the credentials check, and the key ID read from a file name.
// A text the check accepts makes a key that signs.
#include "FuzzSupport.h"

#include "connect/ASCClient.h"
#include "connect/Credentials.h"
#include "connect/SigningKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(qf::fuzz::bytes(data, size));
    qf::Credentials::keyIDFromFileName(text);
    // isValidPem is this same reading; a second OpenSSL decode would only halve the speed.
    std::shared_ptr<const qf::SigningKey> key;
    try {
        key = qf::SigningKey::fromPem(text);
    } catch (const qf::KeyParseError&) {
        return 0;
    }
    QF_FUZZ_CHECK(key->sign("payload").size() == 64);
    return 0;
}

// The stored product list's JSON decoding. A list that decodes encodes and decodes to itself.
#include "FuzzSupport.h"

#include "store/CatalogProduct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QList<qf::CatalogProduct>> products = qf::decodeCatalog(qf::fuzz::bytes(data, size));
    if (products)
        QF_FUZZ_CHECK(qf::decodeCatalog(qf::encodeCatalog(*products)) == products);
    return 0;
}

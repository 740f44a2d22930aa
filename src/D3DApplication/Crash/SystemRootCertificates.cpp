/*
 * Walks two system certificate stores and joins their certificates into one PEM string; a store
 * that cannot be opened adds nothing.
 */
#include "D3DApplication/Crash/SystemRootCertificates.h"

#include <windows.h>
#include <wincrypt.h>

namespace {

void AppendStore(const char* name, std::string& pem)
{
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0,
            CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, name);
    if (!store) return;
    // The enumeration frees the context passed back to it, so skipping a certificate leaks
    // nothing.
    for (PCCERT_CONTEXT cert = nullptr; (cert = CertEnumCertificatesInStore(store, cert)) != nullptr;) {
        DWORD length = 0;
        if (!CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded, CRYPT_STRING_BASE64HEADER, nullptr,
                    &length))
            continue;
        std::string text(length, '\0');
        if (!CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded, CRYPT_STRING_BASE64HEADER, &text[0],
                    &length))
            continue;
        // The first call's length counts the terminating null, the second's does not; resizing
        // keeps nulls out of the joined text.
        text.resize(length);
        pem += text;
    }
    CertCloseStore(store, 0);
}

} // namespace

std::string SystemRootCertificatesPem()
{
    std::string pem;
    AppendStore("ROOT", pem);
    AppendStore("AuthRoot", pem);
    return pem;
}

// The mail server's certificate chain built again with revocation checked, on
// the connection libcurl made through the system's TLS layer (Schannel).
#include "D3DApplication/Crash/PeerRevocation.h"

#define SECURITY_WIN32
#include <windows.h>
#include <wincrypt.h>
#include <schannel.h>
#include <security.h>

#include <curl/curl.h>

bool PeerCertificateRevoked(CURL* curl)
{
    curl_tlssessioninfo* session = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session
            || session->backend != CURLSSLBACKEND_SCHANNEL || !session->internals)
        return false;
    PCCERT_CONTEXT server = nullptr;
    if (QueryContextAttributesA(static_cast<CtxtHandle*>(session->internals), SECPKG_ATTR_REMOTE_CERT_CONTEXT, &server)
                    != SEC_E_OK
            || !server)
        return false;
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof(para);
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    bool revoked = false;
    if (CertGetCertificateChain(nullptr, server, nullptr, server->hCertStore, &para,
                CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT, nullptr, &chain)) {
        // The whole chain's status: Wine leaves revocation out of each simple chain's, where libcurl looks.
        revoked = (chain->TrustStatus.dwErrorStatus & CERT_TRUST_IS_REVOKED) != 0;
        CertFreeCertificateChain(chain);
    }
    CertFreeCertificateContext(server);
    return revoked;
}

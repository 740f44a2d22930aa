// The mail server's certificate chain built again with revocation checked, on
// the connection libcurl made through the system's TLS layer (Schannel).
#include "D3DApplication/Crash/PeerRevocation.h"

#include "Utils/Log.h"

#define SECURITY_WIN32
#include <windows.h>
#include <wincrypt.h>
#include <schannel.h>
#include <security.h>

#include <curl/curl.h>

namespace {

// The mail still goes (see the header): the one trace of a check that did not happen.
void LogUnchecked(const char* reason)
{
    LogPrintf(&MainLog, "WARNING: the mail server's certificate was not checked for revocation: %s\n", reason);
}

} // namespace

bool PeerCertificateRevoked(CURL* curl)
{
    curl_tlssessioninfo* session = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session || !session->internals) {
        LogUnchecked("no TLS session");
        return false;
    }
    if (session->backend != CURLSSLBACKEND_SCHANNEL) {
        LogUnchecked("the TLS layer is not the system's");
        return false;
    }
    PCCERT_CONTEXT server = nullptr;
    const SECURITY_STATUS status = QueryContextAttributesA(
            static_cast<CtxtHandle*>(session->internals), SECPKG_ATTR_REMOTE_CERT_CONTEXT, &server);
    if (status != SEC_E_OK || !server) {
        LogPrintf(&MainLog,
                "WARNING: the mail server's certificate was not checked for revocation: the TLS layer did not hand "
                "it over (0x%08lx)\n",
                static_cast<unsigned long>(status));
        return false;
    }
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof(para);
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    bool revoked = false;
    if (CertGetCertificateChain(nullptr, server, nullptr, server->hCertStore, &para,
                CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT, nullptr, &chain)) {
        // The whole chain's status: Wine leaves revocation out of each simple chain's, where libcurl looks.
        const DWORD errors = chain->TrustStatus.dwErrorStatus;
        revoked = (errors & CERT_TRUST_IS_REVOKED) != 0;
        if (!revoked && (errors & (CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION)))
            LogUnchecked("its revocation list could not be read");
        CertFreeCertificateChain(chain);
    } else {
        LogPrintf(&MainLog,
                "WARNING: the mail server's certificate was not checked for revocation: its chain could not be built "
                "(error %lu)\n",
                static_cast<unsigned long>(GetLastError()));
    }
    CertFreeCertificateContext(server);
    return revoked;
}

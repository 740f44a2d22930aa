#pragma once

// Whether the mail server's certificate, as libcurl's TLS connection received
// it, was revoked by its authority.

typedef void CURL;

// True only when the certificate's chain is known to be revoked; a revocation
// list or responder that cannot be reached leaves it accepted. Whenever the
// check cannot run (no session, another TLS layer, no certificate or chain,
// no revocation list), one log line says so.
bool PeerCertificateRevoked(CURL* curl);

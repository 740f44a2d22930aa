#pragma once

// The certificate authorities the system trusts, as one PEM text: what the
// mail's TLS peer is verified against.

#include <string>

// The user's view of the trusted roots ("ROOT", which holds the machine's, and
// the third-party "AuthRoot"), each certificate PEM-encoded; empty when none.
std::string SystemRootCertificatesPem();

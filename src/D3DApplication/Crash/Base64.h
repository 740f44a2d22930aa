#pragma once

#include <cstddef>
#include <string>

// Standard base64 (RFC 4648 alphabet, "=" padding), without line breaks.
std::string Base64Encode(const unsigned char* bytes, size_t length);

// Whether the harness vouches for the machine's devices (see RequiredDevices.h).
#include "RequiredDevices.h"

#include <cstdlib>
#include <cstring>

namespace TestSupport {

bool DevicesRequired()
{
    const char* required = std::getenv("VELMORA_REQUIRE_DEVICES");
    return required && *required && std::strcmp(required, "0") != 0;
}

} // namespace TestSupport

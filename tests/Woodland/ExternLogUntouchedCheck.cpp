// The woodland's loads, frames, sounds and music, run in this program, write nothing to ExternLog.
#include "ExternLogUntouched.h"

namespace {
const auto* const kExternLogCheck = TestSupport::CheckExternLogUntouchedAtTheEnd();
} // namespace

#pragma once

// The product's SafeRelease, for tests.
#include "Utils/SafeRelease.h"

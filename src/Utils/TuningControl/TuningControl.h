#pragma once

// The tuning control with all its nested types.

#include "Utils/TuningControl/TuningControlClass.h"
#include "Utils/TuningControl/TuningValue.h"
#include "Utils/TuningControl/TuningNode.h"
#include "Utils/TuningControl/TuningPathFinder.h"
#include "Utils/TuningControl/TuningStructLoader.h"
#include "Utils/TuningControl/TuningConsoleStyle.h"
#include "Utils/TuningControl/TuningTextSink.h"
#include "Utils/TuningControl/TuningVisibleFilter.h"
#include "Utils/TuningControl/TuningValueSet.h"
#include "Utils/TuningControl/TuningTypedValues.h"

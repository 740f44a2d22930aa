#pragma once

// Everything of the storage layer in one include.
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/IStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Storage/MetaStorage.h"
#include "Utils/Storage/ResourceStorage.h"
#include "Utils/Storage/SSSFileStorage.h"

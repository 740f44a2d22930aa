// The product's version, one for the player, the module and Setup: both version blocks take it from here and
// installer/CMakeLists.txt reads VELMORA_VERSION_NUMBERS for Setup. Resource scripts include this file: defines only.
#ifndef VELMORA_PRODUCT_VERSION_H
#define VELMORA_PRODUCT_VERSION_H

// The two spellings of one version: change them together.
#define VELMORA_VERSION_NUMBERS 1, 1, 0, 7
#define VELMORA_VERSION_TEXT "1.1.0.7"

#endif

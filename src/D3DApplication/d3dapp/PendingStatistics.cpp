// The usage statistics are not part of this build yet. Until they are, no
// statistics are sent. The statistics work replaces this file.
#include "D3DApplication/d3dapp/D3DApp.h"

void CD3DApplication::StartStatistics() { }

void CD3DApplication::SendStatisticsHit(bool) { }

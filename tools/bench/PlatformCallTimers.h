#pragma once

// Times the platform's work that is no device method, so that what is left of
// a frame is the program's own: the locks of vertex and index buffers and of
// textures (each class's methods replaced in place, once), and the program's
// D3DX loading calls (its import table's entries replaced).
class FrameRecorder;

void TimeVertexBufferLocks(void* buffer, FrameRecorder& recorder);
void TimeIndexBufferLocks(void* buffer, FrameRecorder& recorder);
void TimeTextureLocks(void* texture, FrameRecorder& recorder);
void TimeCubeTextureLocks(void* texture, FrameRecorder& recorder);

// The program module's imports from d3dx9_43.dll that its frames may call: the
// loaders timed as the platform's, the arithmetic (matrices, vectors,
// quaternions, planes) timed apart as the program's own.
void TimeD3DXCalls(void* module, FrameRecorder& recorder);

// The program module's allocations through the C library on the calling
// thread (the one that creates the device and draws), counted in its frames.
void CountAllocations(void* module, FrameRecorder& recorder);

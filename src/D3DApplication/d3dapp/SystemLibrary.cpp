/*
 * Loads a library by a full path built from the system folder.
 */
#include "D3DApplication/d3dapp/SystemLibrary.h"

#include <string>

HMODULE LoadSystemLibrary(const char* fileName)
{
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // A length of MAX_PATH or more means the folder did not fit the buffer.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::string path(folder, length);
    if (path.back() != '\\') path += '\\';
    path += fileName;
    return LoadLibraryA(path.c_str());
}

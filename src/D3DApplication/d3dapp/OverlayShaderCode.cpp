#include "D3DApplication/d3dapp/OverlayShaderCode.h"

#include "Utils/CappedFileRead.h"
#include "Utils/Log.h"
#include "Utils/PlayerDataFiles.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SafeRelease.h"
#include "Utils/StartDeadline.h"

#include <d3dx9.h>

#include <memory>
#include <string>

namespace {

// The user's file beside the player, and the program's own resource of the same name.
const char* const kOverlayShaderName = PlayerDataFiles::kOverlayShaderFile;

// What one assembly made: its code, or the assembler's messages.
struct Assembly {
    bool assembled = false;
    std::vector<DWORD> code;
    std::string errors;
};

Assembly TakeAssembly(HRESULT hr, ID3DXBuffer* pCode, ID3DXBuffer* pErrors)
{
    Assembly assembly;
    if (pErrors && pErrors->GetBufferSize() > 0)
        assembly.errors.assign(static_cast<const char*>(pErrors->GetBufferPointer()), pErrors->GetBufferSize() - 1);
    if (SUCCEEDED(hr) && pCode && pCode->GetBufferSize() >= sizeof(DWORD)) {
        const DWORD* words = static_cast<const DWORD*>(pCode->GetBufferPointer());
        assembly.code.assign(words, words + pCode->GetBufferSize() / sizeof(DWORD));
        assembly.assembled = true;
    }
    SafeRelease(pCode);
    SafeRelease(pErrors);
    return assembly;
}

void LogErrors(const Assembly& assembly)
{
    if (!assembly.errors.empty()) LogPrintf(&MainLog, "%s\n", assembly.errors.c_str());
}

// The file beside the program, read and assembled on a worker; missing reads as not assembled, without a word.
Assembly AssembleFileBeside()
{
    const std::wstring path = ProgramFolderPathW(kOverlayShaderName);
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return Assembly();
    struct Made {
        CappedRead read = CappedRead::Missing;
        uint64_t size = 0;
        Assembly assembly;
    };
    Made made;
    const bool ended = CStartDeadline::Instance().Run<Made>(kOverlayShaderName, [path] {
        Made result;
        std::vector<unsigned char> text;
        result.read = ReadCappedFile(path, kMaxOverlayShaderBytes, text, &result.size);
        if (result.read != CappedRead::Read) return result;
        ID3DXBuffer* pCode = nullptr;
        ID3DXBuffer* pErrors = nullptr;
        const HRESULT hr = D3DXAssembleShader(reinterpret_cast<const char*>(text.data()), UINT(text.size()), nullptr,
                nullptr, 0, &pCode, &pErrors);
        result.assembly = TakeAssembly(hr, pCode, pErrors);
        return result;
    }, made);
    if (!ended) return Assembly();
    if (made.read != CappedRead::Read && made.read != CappedRead::Missing)
        LogPrintf(&MainLog, "%s refused: %s; the built-in one is used\n", kOverlayShaderName,
                CappedReadFault(made.read, made.size, kMaxOverlayShaderBytes).c_str());
    // What was wrong with the file beside the program is worth a line before the embedded one takes over.
    if (!made.assembly.assembled) LogErrors(made.assembly);
    return made.assembly;
}

} // namespace

std::vector<DWORD> AssembleOverlayShader()
{
    // The program's own first: a file whose assembly is abandoned may hold the assembler's lock for minutes.
    ID3DXBuffer* pCode = nullptr;
    ID3DXBuffer* pErrors = nullptr;
    const HRESULT hr = D3DXAssembleShaderFromResourceA(
            GetModuleHandleA(nullptr), kOverlayShaderName, nullptr, nullptr, 0, &pCode, &pErrors);
    const Assembly own = TakeAssembly(hr, pCode, pErrors);
    LogErrors(own);

    const Assembly beside = AssembleFileBeside();
    if (beside.assembled) return beside.code;
    if (!own.assembled) LogPrintf(&MainLog, "Failed to assemble overlay shader.\n");
    return own.code;
}

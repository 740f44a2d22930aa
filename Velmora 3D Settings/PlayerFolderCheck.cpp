// The install record read, and the judgment of the folder a screensaver run would start the player from.
#include "PlayerFolderCheck.h"

#include "Utils/FormatString.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <windows.h>

namespace {

// Setup's names beside its uninstall entry (installer/RecordNames.nsh).
const char kFinalPathValue[] = "FinalPath";
const char kFolderIdentityValue[] = "FolderIdentity";

// Paths and identities compare as Windows compares names: letter case ignored.
bool SameText(const std::string& strA, const std::string& strB)
{
    // The UTF-8 texts are widened first so that letters outside ASCII also compare without case.
    // The comparison is ordinal, so the user's locale has no influence, and a failed comparison
    // counts as different.
    const std::wstring strWideA = WideFromUtf8(strA), strWideB = WideFromUtf8(strB);
    return CompareStringOrdinal(strWideA.c_str(), int(strWideA.size()), strWideB.c_str(), int(strWideB.size()), TRUE)
            == CSTR_EQUAL;
}

} // namespace

InstallFolderRecord ReadInstallFolderRecord(const std::string& strAppName)
{
    InstallFolderRecord Record;
    const std::string strKey = kUninstallKeyPrefix + strAppName + kUninstallSuffix;
    // Setup writes through the 32-bit registry view, so that view is named explicitly; a 64-bit
    // process would otherwise look in the other one. The results of the reads aren't checked here,
    // because IsKnown accepts a record only when both parts are present.
    ReadRegistryStringInView(HKEY_LOCAL_MACHINE, strKey.c_str(), kFinalPathValue, Record.strFinalPath, KEY_WOW64_32KEY);
    ReadRegistryStringInView(
            HKEY_LOCAL_MACHINE, strKey.c_str(), kFolderIdentityValue, Record.strIdentity, KEY_WOW64_32KEY);
    return Record;
}

// The verdict starts as a refusal, and each path either sets bStart or gives the reason. The order
// matters: first whether the facts are complete, then the comparison with Setup's record, and only
// then the place where the folder was found.
PlayerFolderVerdict JudgePlayerFolder(InstallPlace Place, const std::string& strNamedFolder,
        const HeldFolderFacts& Held, const InstallFolderRecord& Record)
{
    PlayerFolderVerdict Verdict;
    if (!Held.bHeld) {
        Verdict.strWhy = FormatString("the folder can't be opened (error %lu)", Held.nOpenError);
        return Verdict;
    }
    // This applies to every place, so even the module's own folder is refused when its path or
    // identity is unknown.
    if (Held.strFinalPath.empty() || Held.strIdentity.empty()) {
        Verdict.strWhy = "the system can't tell where the folder lies or which folder it is";
        return Verdict;
    }
    // Once the path matches the record, the identity alone decides. Coming before the switch, this
    // refuses a replaced folder even where the place alone would have been enough.
    if (Record.IsKnown() && SameText(Held.strFinalPath, Record.strFinalPath)) {
        Verdict.bStart = SameText(Held.strIdentity, Record.strIdentity);
        if (!Verdict.bStart)
            Verdict.strWhy = FormatString("the folder is no longer the one Setup installed into (it is %s, Setup "
                                          "recorded %s): it was renamed or replaced",
                    Held.strIdentity.c_str(), Record.strIdentity.c_str());
        return Verdict;
    }
    switch (Place) {
    case InstallPlace::ModuleFolder: Verdict.bStart = true; return Verdict;
    case InstallPlace::ProgramFiles:
        // The final path has links resolved, so it differs from the named path when the folder is
        // reached through one: a named "C:\Program Files\App" that leads to "D:\App" is refused.
        Verdict.bStart = SameText(Held.strFinalPath, strNamedFolder);
        if (!Verdict.bStart) Verdict.strWhy = FormatString("a link leads from there to %s", Held.strFinalPath.c_str());
        return Verdict;
    case InstallPlace::AppPath:
    case InstallPlace::UninstallEntry:
    // These places count only through the record, and a folder with the recorded path was already
    // decided above, so what arrives here is refused.
    case InstallPlace::CurrentFolder: break;
    }
    // The reason tells a folder that differs from the recorded one apart from a missing or
    // incomplete record.
    if (Record.IsKnown())
        Verdict.strWhy = FormatString("Setup installed into %s, and the folder lies in %s", Record.strFinalPath.c_str(),
                Held.strFinalPath.c_str());
    else
        Verdict.strWhy = "no install record of Setup's names the folder (a copy put by hand goes beside the module or "
                         "into the program-files folder)";
    return Verdict;
}

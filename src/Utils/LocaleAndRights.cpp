/*
 * Answers questions about the user's regional settings and rights by asking Windows afresh at each
 * call, with a fixed answer where a query fails.
 */
#include "Utils/SystemUtils.h"

bool Is24HourClock()
{
    char szTime[2] = {};
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITIME, szTime, sizeof(szTime)) != 0 && szTime[0] == '1';
}

bool UsesCelsiusInRegion(long nGeoId)
{
    return nGeoId != 244 && nGeoId != 24;
}

bool UsesCelsius()
{
    DWORD dwGeoId = 0;
    // LOCALE_RETURN_NUMBER makes the call store a binary DWORD instead of text, hence the cast; a
    // failed query counts as Celsius.
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IGEOID | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&dwGeoId),
                sizeof(dwGeoId)))
        return true;
    return UsesCelsiusInRegion(static_cast<long>(dwGeoId));
}

bool IsUserAdmin()
{
    SID_IDENTIFIER_AUTHORITY NtAuthority = SECURITY_NT_AUTHORITY;
    PSID pAdministrators = nullptr;
    if (!AllocateAndInitializeSid(&NtAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                0, &pAdministrators))
        return false;
    BOOL bMember = FALSE;
    // A null token means the calling thread's effective one, where an unelevated administrator's
    // group is not enabled and gives false.
    const bool bAdmin = CheckTokenMembership(nullptr, pAdministrators, &bMember) && bMember;
    FreeSid(pAdministrators);
    return bAdmin;
}

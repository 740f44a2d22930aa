/*
 * Collects recipients, attachments and text in one MapiMessage and passes it to MAPISendMail,
 * which is looked up at run time. Recipients and files sit in arrays that grow by one zeroed entry
 * per call, with their strings copied to the heap. Send comes last: it links the arrays into the
 * message and then frees them with their strings. Failures before it are kept as a number until
 * TakeLastError collects it.
 */
#include "D3DApplication/Crash/MapiMail.h"

#include "D3DApplication/Crash/MailSettings.h"
#include "Utils/SystemLibrary.h"

#include <cstdlib>
#include <cstring>

namespace {

HMODULE g_hMapi = nullptr;

// On failure the old array and count stay valid. The new entry is zeroed, so string pointers that
// are never set are null and can be passed to free. As realloc may move the array, pointers to
// earlier entries do not survive a call.
template <class T> bool Grow(T*& array, ULONG& count)
{
    T* grown = static_cast<T*>(std::realloc(array, sizeof(T) * (count + 1)));
    if (!grown) return false;
    std::memset(&grown[count], 0, sizeof(T));
    array = grown;
    ++count;
    return true;
}

} // namespace

CMapiMail::CMapiMail()
{
    m_Originator.ulRecipClass = MAPI_ORIG;
    // The message points into this same object, which a member-wise copy would get wrong; copying
    // is deleted.
    m_Message.lpOriginator = &m_Originator;
    if (!g_hMapi) g_hMapi = LoadSystemLibrary("MAPI32.DLL");
    if (!g_hMapi) {
        m_nLastError = 1;
        return;
    }
    m_pfnSendMail = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(g_hMapi, "MAPISendMail")));
    if (!m_pfnSendMail) m_nLastError = 2;
}

CMapiMail::~CMapiMail()
{
    // The library stays loaded for the process: another message may be on its way.
    std::free(m_pRecipients);
    std::free(m_pAttachments);
}

// Allocated with malloc to match the free in Send; null when memory runs out.
char* CMapiMail::Copy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void CMapiMail::AddSupportRecipient()
{
    if (!Grow(m_pRecipients, m_Message.nRecipCount)) {
        m_nLastError = 3;
        return;
    }
    MapiRecipDesc& recipient = m_pRecipients[m_Message.nRecipCount - 1];
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = Copy(MailSettings::Read().Mailbox);
}

void CMapiMail::AddCcRecipient(const std::string& name)
{
    if (!Grow(m_pRecipients, m_Message.nRecipCount)) {
        m_nLastError = 4;
        return;
    }
    MapiRecipDesc& recipient = m_pRecipients[m_Message.nRecipCount - 1];
    recipient.ulRecipClass = MAPI_CC;
    recipient.lpszName = Copy(name);
}

void CMapiMail::AddAttachment(const std::string& path, const std::string& displayName)
{
    if (!Grow(m_pAttachments, m_Message.nFileCount)) {
        m_nLastError = 5;
        return;
    }
    MapiFileDesc& file = m_pAttachments[m_Message.nFileCount - 1];
    file.lpszPathName = Copy(path);
    if (!displayName.empty()) file.lpszFileName = Copy(displayName);
}

// The entry stays zeroed, without a name. Failure shows only in the return value, not in the last
// error.
bool CMapiMail::AddEmptyRecipient()
{
    return Grow(m_pRecipients, m_Message.nRecipCount);
}

void CMapiMail::SetSubject()
{
    // Static, since the message keeps the pointer until Send; unlike the recipient and file
    // strings, it is not freed.
    static char subject[] = "Error report";
    m_Message.lpszSubject = subject;
}

bool CMapiMail::Send()
{
    ULONG result = MAPI_E_FAILURE;
    if (m_pfnSendMail) {
        const size_t noteLength = m_strNote.size();
        for (ULONG i = 0; i < m_Message.nFileCount; ++i) {
            // Simple MAPI puts an attachment in place of the character at nPosition, so each file
            // gets a space of its own. A three-character note with two files grows to five
            // characters, with positions 3 and 4.
            m_strNote += ' ';
            m_pAttachments[i].nPosition = static_cast<ULONG>(noteLength + i);
        }
        // Taken after the loop, because appending may move the string's buffer.
        m_Message.lpszNoteText = &m_strNote[0];
        m_Message.lpRecips = m_pRecipients;
        m_Message.lpFiles = m_pAttachments;
        result = m_pfnSendMail(0, 0, &m_Message, MAPI_LOGON_UI, 0);
    }
    // Runs even when MAPISendMail was not found, so the object holds no recipients or files after
    // any Send.
    for (ULONG i = 0; i < m_Message.nRecipCount; ++i) std::free(m_pRecipients[i].lpszName);
    for (ULONG i = 0; i < m_Message.nFileCount; ++i) {
        std::free(m_pAttachments[i].lpszPathName);
        std::free(m_pAttachments[i].lpszFileName);
    }
    std::free(m_pRecipients);
    std::free(m_pAttachments);
    m_pRecipients = nullptr;
    m_pAttachments = nullptr;
    m_Message.nRecipCount = m_Message.nFileCount = 0;
    // Only a mail that left counts: a cancel or a failed log-on sent nothing.
    return result == SUCCESS_SUCCESS;
}

int CMapiMail::TakeLastError()
{
    const int error = m_nLastError;
    m_nLastError = 0;
    return error;
}

bool CMapiMail::IsMapiAvailable()
{
    // Evaluated on the first call and kept for the process; later changes to the profile or the
    // system folder go unnoticed.
    static const bool available = [] {
        // The same place the constructor loads it from: the system folder, never the current one.
        return GetProfileIntA("MAIL", "MAPI", 0) != 0 && IsSystemLibraryPresent("MAPI32.DLL");
    }();
    return available;
}

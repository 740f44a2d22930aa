#pragma once

// A Simple MAPI mail through the user's mail program (MAPISendMail).

#include <windows.h>
#include <mapi.h>

#include <string>

class CMapiMail {
public:
    CMapiMail();
    ~CMapiMail();
    CMapiMail(const CMapiMail&) = delete;
    CMapiMail& operator=(const CMapiMail&) = delete;

    void AddSupportRecipient();
    void AddCcRecipient(const std::string& name);
    void AddAttachment(const std::string& path, const std::string& displayName);
    bool AddEmptyRecipient();
    void SetSubject();
    void SetText(const std::string& text) { m_strNote = text; }
    // True when the mail went out or the user cancelled it.
    bool Send();
    int TakeLastError();

    static bool IsMapiAvailable();

private:
    bool GrowRecipients();
    char* Copy(const std::string& text);

    MapiMessage m_Message = {};
    MapiRecipDesc m_Originator = {};
    MapiRecipDesc* m_pRecipients = nullptr;
    MapiFileDesc* m_pAttachments = nullptr;
    int m_nLastError = 0;
    std::string m_strNote;
    LPMAPISENDMAIL m_pfnSendMail = nullptr;
};

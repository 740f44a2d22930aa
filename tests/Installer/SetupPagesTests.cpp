// Setup's pages driven as a user drives them, through their controls from another process: the folder page says
// why it refuses a folder, in the user's language, before Next; Back keeps what the user chose, and the install
// takes it; a first install chooses the user's language for the programs.
#include "InstallationFacts.h"
#include "ModuleNames.h"
#include "SetupRuns.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <vector>

using namespace SetupTest;

namespace {

// Setup's buttons by the ids NSIS gives them; a page's controls by their class (the folder page's text is its first
// label, the folder its edit box).
const int kNext = 1;
const int kBack = 3;

HWND Page(HWND setup)
{
    return FindWindowExW(setup, nullptr, L"#32770", nullptr);
}

// A control of the page by its class and, when given, its text.
HWND Control(HWND page, const wchar_t* className, const std::wstring& text = std::wstring())
{
    struct Search {
        const wchar_t* className;
        const std::wstring* text;
        HWND found;
    } search = {className, &text, nullptr};
    EnumChildWindows(
            page,
            [](HWND window, LPARAM data) -> BOOL {
                auto* search = reinterpret_cast<Search*>(data);
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                if (lstrcmpiW(name, search->className) != 0) return TRUE;
                wchar_t text[512] = {};
                SendMessageTimeoutW(
                        window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 10000, nullptr);
                if (!search->text->empty() && *search->text != text) return TRUE;
                search->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring Text(HWND control)
{
    wchar_t text[2048] = {};
    SendMessageTimeoutW(control, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 10000, nullptr);
    return text;
}

// Every label's text of a window, one after another.
std::wstring AllStatics(HWND window)
{
    std::wstring all;
    EnumChildWindows(
            window,
            [](HWND child, LPARAM data) -> BOOL {
                wchar_t name[32] = {};
                GetClassNameW(child, name, 32);
                if (lstrcmpiW(name, L"Static") == 0) *reinterpret_cast<std::wstring*>(data) += Text(child) + L"\n";
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&all));
    return all;
}

bool StaticStartingWith(HWND page, const std::wstring& start)
{
    return (L"\n" + AllStatics(page)).find(L"\n" + start) != std::wstring::npos;
}

void SetText(HWND control, const std::wstring& text)
{
    SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_BLOCK, 10000, nullptr);
}

void Click(HWND button)
{
    SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_BLOCK, 10000, nullptr);
}

// A click whose answer would come only after the page it leads to is left (the uninstaller's Next from its first page
// to its own page, which runs a message loop of its own): a sent click would wait out its 10 s bound there. The wait
// for what the click brings follows.
void PostClick(HWND button)
{
    PostMessageW(button, BM_CLICK, 0, 0);
}

// This thread reads other programs' windows in their own pixels, never scaled to this program's DPI (Windows 10's
// per-monitor awareness, looked up where it is), for the object's life; its DPI awareness before comes back after.
class UnscaledThread {
public:
    UnscaledThread()
    {
        if (m_set) m_before = m_set(reinterpret_cast<HANDLE>(-3)); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE
    }
    ~UnscaledThread()
    {
        if (m_set && m_before) m_set(m_before);
    }
    UnscaledThread(const UnscaledThread&) = delete;
    UnscaledThread& operator=(const UnscaledThread&) = delete;

    // The DPI a window runs at; 0 where Windows can't say.
    static UINT DpiOf(HWND window)
    {
        using GetDpi = UINT(WINAPI*)(HWND);
        const auto getDpi = reinterpret_cast<GetDpi>(
                reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
        return getDpi ? getDpi(window) : 0;
    }

private:
    using SetAwareness = HANDLE(WINAPI*)(HANDLE);
    const SetAwareness m_set = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    HANDLE m_before = nullptr;
};

// How a label of the pages wraps `text`: in the pages' font ("MS Shell Dlg", 8 points, at the window's `dpi`) and as
// a plain Static draws (DrawText's DT_WORDBREAK | DT_EXPANDTABS) in `widthPercent` of the label's width; the lines it
// needs and the whole lines its height shows. `unitHeight` is 8 dialog units' height in that font, the label's height
// in dialog units telling whether the font is the page's.
struct LabelFit {
    int lineHeight = 0;
    int labelHeight = 0;
    int neededLines = 0;
    int shownLines = 0;
};

LabelFit FitInLabel(HWND label, const std::wstring& text, UINT dpi, int widthPercent)
{
    LabelFit fit;
    RECT client = {};
    GetClientRect(label, &client);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // As the dialog manager makes a template's font: its points at the window's DPI, its weight the template's (none).
    const HFONT font = CreateFontW(-MulDiv(8, int(dpi), 72), 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg");
    const HGDIOBJ before = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    RECT needed = {0, 0, MulDiv(client.right, widthPercent, 100), 0};
    DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    SelectObject(dc, before);
    DeleteObject(font);
    DeleteDC(dc);
    fit.lineHeight = metrics.tmHeight;
    fit.labelHeight = client.bottom;
    if (fit.lineHeight > 0) {
        fit.neededLines = (needed.bottom + fit.lineHeight - 1) / fit.lineHeight;
        fit.shownLines = client.bottom / fit.lineHeight;
    }
    return fit;
}

const wchar_t kMakeCurrent[] = L"Make Velmora 3D Screensaver my screensaver";

// Wine gives a program, and the programs it starts, the UI language of the Unix locale it starts in: ctest runs this
// case under LC_ALL=de_DE.UTF-8, fr_FR.UTF-8 and ru_RU.UTF-8 too.
TEST_F(SetupPages, InTheUsersLanguageTheFolderPageSaysWhyItRefusesAFolderAndAFirstInstallSpeaksIt)
{
    const std::wstring mine = L"C:\\Meine Dateien";
    ASSERT_TRUE(CreateDirectoryW(mine.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(mine + L"\\Notizen.txt", "meine"));
    const std::string language = LanguageOfTheLocale();
    const LANGID ui = PRIMARYLANGID(GetUserDefaultUILanguage());
    ASSERT_EQ(language,
            ui == LANG_GERMAN            ? "de"
                    : ui == LANG_FRENCH  ? "fr"
                    : ui == LANG_RUSSIAN ? "ru"
                                         : "en")
            << "the locale's UI language";
    const wchar_t* refusal = language == "de" ? L"enth\u00e4lt andere Dateien"
            : language == "fr"                ? L"contient d'autres fichiers"
            : language == "ru"
            ? L"\u0435\u0441\u0442\u044c \u0434\u0440\u0443\u0433\u0438\u0435 \u0444\u0430\u0439\u043b\u044b"
            : L"holds other files";
    const wchar_t* inProfiles = language == "de" ? L"enth\u00e4lt die eigenen Ordner der Konten"
            : language == "fr"                   ? L"contient les dossiers propres des comptes"
            : language == "ru"
            ? L"\u0441\u043e\u0431\u0441\u0442\u0432\u0435\u043d\u043d\u044b\u0435 \u043f\u0430\u043f\u043a\u0438"
            : L"holds the accounts' own folders";

    const Started setup = Start(ShippedSetupProgram());
    ASSERT_TRUE(setup.process);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil(setup.process, [&] { return (window = VisibleDialogOf(setup.id)) && Page(window); }));
    HWND page = Page(window);
    HWND edit = Control(page, L"Edit");
    HWND text = Control(page, L"Static");
    ASSERT_TRUE(edit && text);
    const std::wstring intro = Text(text);

    // Each refused folder greys Next and says why, on the page; the other reasons in English.
    struct Refused {
        std::wstring folder;
        const wchar_t* said;
    };
    std::vector<Refused> refused = {{mine, refusal}, {SpecialFolder(CSIDL_PROFILE) + L"\\Velmora", inProfiles}};
    if (language == "en") {
        const std::wstring inTheWay = L"C:\\In the way.txt";
        ASSERT_TRUE(WriteFile(inTheWay, "a file"));
        refused.push_back({L"C:\\", L"not into the root of a drive"});
        refused.push_back({inTheWay + L"\\Velmora", L"A file is in the way"});
        refused.push_back({L"C:\\" + std::wstring(240, L'x'), L"name is too long"});
        refused.push_back({L"Programs\\Velmora", L"given with its drive"});
        refused.push_back({L"C:\\CON", L"the name of a device"});
        refused.push_back({L"C:\\Games<1>", L"a character Windows forbids"});
        refused.push_back({SpecialFolder(CSIDL_COMMON_STARTUP), L"a folder of Windows' own"});
        if (GetDriveTypeW(L"Q:\\") == DRIVE_NO_ROOT_DIR) refused.push_back({L"Q:\\Velmora", L"There is no drive Q:"});
    }
    for (const Refused& row : refused) {
        SCOPED_TRACE(Narrow(row.folder));
        SetText(edit, L"C:\\Velmora Neu");
        ASSERT_TRUE(WaitUntil(setup.process, [&] { return IsWindowEnabled(GetDlgItem(window, kNext)) != FALSE; }));
        SetText(edit, row.folder);
        EXPECT_TRUE(WaitUntil(setup.process, [&] { return !IsWindowEnabled(GetDlgItem(window, kNext)); }))
                << "Next is greyed";
        const std::wstring said = Text(text);
        EXPECT_NE(std::wstring::npos, said.find(row.said)) << Narrow(said);
    }

    SetText(edit, L"C:/Velmora Neu");
    EXPECT_TRUE(WaitUntil(setup.process, [&] { return IsWindowEnabled(GetDlgItem(window, kNext)) != FALSE; }))
            << "slashes are backslashes to Windows";
    EXPECT_EQ(intro, Text(text)) << "the page's own text is back";

    if (language == "en") {
        // The space the programs take and the space the drive has.
        EXPECT_TRUE(StaticStartingWith(page, L"Space required: "));
        EXPECT_TRUE(StaticStartingWith(page, L"Space available: ")) << Narrow(AllStatics(page));
        // Browse appends the product's folder to the folder chosen, as installers do.
        SetText(edit, SpecialFolder(CSIDL_PROGRAM_FILES));
        const HWND browse = Control(page, L"Button", L"B&rowse...");
        ASSERT_TRUE(browse);
        PostMessageW(browse, BM_CLICK, 0, 0);
        HWND chooser = nullptr;
        ASSERT_TRUE(WaitUntil(setup.process, [&] { return (chooser = VisibleDialogOf(setup.id, window)) != nullptr; }));
        Click(GetDlgItem(chooser, IDOK));
        EXPECT_TRUE(WaitUntil(setup.process, [&] {
            return Text(edit) == SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\Velmora 3D Screensaver";
        })) << Narrow(Text(edit));
        SetText(edit, L"C:\\Velmora Neu");
    }

    if (language == "en") {
        // Back from the options and the language page keeps their choices.
        Click(GetDlgItem(window, kNext));
        HWND list = nullptr;
        ASSERT_TRUE(WaitUntil(setup.process, [&] { return (list = Control(Page(window), L"ComboBox")) != nullptr; }));
        SendMessageTimeoutW(
                list, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(L"Deutsch"), SMTO_BLOCK, 10000, nullptr);
        Click(GetDlgItem(window, kNext));
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil(
                setup.process, [&] { return (box = Control(Page(window), L"Button", kMakeCurrent)) != nullptr; }));
        ASSERT_EQ(BST_CHECKED, SendMessageW(box, BM_GETCHECK, 0, 0));
        Click(box);
        Click(GetDlgItem(window, kBack));
        ASSERT_TRUE(WaitUntil(setup.process, [&] { return (list = Control(Page(window), L"ComboBox")) != nullptr; }));
        EXPECT_EQ(L"Deutsch", Text(list));
        SendMessageTimeoutW(list, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(L"Fran\u00e7ais"), SMTO_BLOCK,
                10000, nullptr);
        Click(GetDlgItem(window, kBack));
        ASSERT_TRUE(WaitUntil(setup.process, [&] { return Control(Page(window), L"Edit") != nullptr; }));
        Click(GetDlgItem(window, kNext));
        ASSERT_TRUE(WaitUntil(setup.process, [&] { return (list = Control(Page(window), L"ComboBox")) != nullptr; }));
        EXPECT_EQ(L"Fran\u00e7ais", Text(list)) << "the choice left by Back";
        Click(GetDlgItem(window, kNext));
        ASSERT_TRUE(WaitUntil(
                setup.process, [&] { return (box = Control(Page(window), L"Button", kMakeCurrent)) != nullptr; }));
        EXPECT_EQ(BST_UNCHECKED, SendMessageW(box, BM_GETCHECK, 0, 0)) << "the box cleared before Back";

        // Installed with those choices; the settings open when Setup ends, as its last box asks.
        Click(GetDlgItem(window, kNext));
        ASSERT_TRUE(
                WaitUntil(setup.process, [&] { return Registered() && IsWindowEnabled(GetDlgItem(window, kNext)); }));
        Click(GetDlgItem(window, kNext));
        EXPECT_EQ(0, Finish(setup.process, kSetupBound));
        EXPECT_EQ(L"C:\\Velmora Neu", Setting(L"AppPath"));
        EXPECT_EQ(L"3: fr", Setting(L"Language"));
        EXPECT_EQ(L"<missing>", Screensaver());
        std::wstring path;
        HANDLE settings = WaitForProcess(GetCurrentProcess(), kModule, path);
        EXPECT_TRUE(settings) << "the settings opened";
        if (settings) {
            TerminateProcess(settings, 0);
            Finish(settings, 10000);
        }
        ASSERT_EQ(0, RunUninstallerPlainly(L"C:\\Velmora Neu", L"/PURGE"));
    } else {
        TerminateProcess(setup.process, 0);
        Finish(setup.process, 10000);
    }
    EXPECT_FALSE(Registered());
    EXPECT_EQ("meine", ReadWholeFile(mine + L"\\Notizen.txt"));

    ASSERT_EQ(0, RunSetup(L""));
    EXPECT_EQ(language, GetLanguageCode(kProductSettingsKey)) << "the programs speak it";
}

// The folder page's own text and its refusals of a folder of other files, of a profile's folder and of a folder
// another account may rename fit the page's text (40 dialog units high: five lines) in the user's language, at the
// scale Windows runs at (ctest runs this case at 100 % and, in Installer.AtOneAndAHalfScale, at 150 %): a line past
// them would not show. Wine's Tahoma stands in for Windows' font, which sets a text a little wider: each is measured in
// a tenth less than the label's width. Wine names the account "Everyone", where Windows names one at length
// ("DOMAIN\Some Group"): the refusal is measured with such a name in its place, and keeps a line to spare for a longer.
TEST_F(SetupPages, TheFolderPagesTextAndItsRefusalsFitThePage)
{
    const std::wstring mine = L"C:\\Meine Dateien", shared = L"C:\\Shared";
    ASSERT_TRUE(CreateDirectoryW(mine.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(mine + L"\\Notizen.txt", "meine"));
    ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
    const WritableForEveryone writable(shared);
    const std::wstring wineAccount = L"Everyone", windowsAccount = L"DESKTOP-7Q2LM4K\\Hyper-V Administrators";
    ASSERT_EQ(wineAccount.size() + 30, windowsAccount.size());
    const std::wstring fitting = L"C:\\Velmora Neu";
    const struct {
        std::wstring folder;
        // The account the text names, and the one measured in its place.
        std::wstring account;
        std::wstring measured;
    } rows[] = {
            {fitting, L"", L""},
            {mine, L"", L""},
            {SpecialFolder(CSIDL_PROFILE) + L"\\Velmora", L"", L""},
            {shared + L"\\Velmora", wineAccount, windowsAccount},
    };
    const Started setup = Start(SetupProgram());
    ASSERT_TRUE(setup.process);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil(setup.process, [&] { return (window = VisibleDialogOf(setup.id)) && Page(window); }));
    HWND edit = Control(Page(window), L"Edit");
    HWND text = Control(Page(window), L"Static");
    ASSERT_TRUE(edit && text);
    const UnscaledThread unscaled;
    const UINT dpi = UnscaledThread::DpiOf(text);
    ASSERT_NE(0u, dpi);
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.folder));
        SetText(edit, row.folder);
        const bool refused = row.folder != fitting;
        EXPECT_TRUE(WaitUntil(
                setup.process, [&] { return (IsWindowEnabled(GetDlgItem(window, kNext)) == FALSE) == refused; }));
        std::wstring said = Text(text);
        if (!row.account.empty()) {
            const size_t at = said.find(row.account);
            ASSERT_NE(std::wstring::npos, at) << Narrow(said);
            said.replace(at, row.account.size(), row.measured);
        }
        const LabelFit fit = FitInLabel(text, said, dpi, 90);
        EXPECT_EQ(MulDiv(40, fit.lineHeight, 8), fit.labelHeight) << "the page's font, 40 dialog units high";
        EXPECT_EQ(5, fit.shownLines);
        EXPECT_LE(fit.neededLines, fit.shownLines - (row.account.empty() ? 0 : 1)) << Narrow(said);
    }
    TerminateProcess(setup.process, 0);
    Finish(setup.process, 10000);
}

} // namespace

namespace {

// Windows speaks one language and the product another, chosen before: the messages before the first page, and the
// uninstaller's question whether the settings stay with its buttons, speak the product's; Cancel there asks first,
// title and buttons in the product's language too.
TEST_F(SetupPages, BeforeTheFirstPageAndInTheUninstallerTheProductsLanguageIsSpoken)
{
    const bool german = LanguageOfTheLocale() != "de";
    ASSERT_EQ(0, RunSetup(german ? L"/LANG=de" : L"/LANG=fr"));
    const Started setup = Start(ShippedSetupProgram() + L" /BOGUS");
    ASSERT_TRUE(setup.process);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil(setup.process, [&] { return (box = VisibleDialogOf(setup.id)) != nullptr; }));
    EXPECT_NE(std::wstring::npos,
            AllStatics(box).find(german ? L"Unbekannter Schalter \"/BOGUS\"" : L"Option inconnue \"/BOGUS\""))
            << Narrow(AllStatics(box));
    Click(GetDlgItem(box, IDOK));
    EXPECT_EQ(2, Finish(setup.process, kSetupBound));

    // The uninstaller in place, as the launcher starts it: its pages are its own process's.
    const std::wstring folder = DefaultFolder();
    const Started uninstaller = Start(L"\"" + folder + L"\\" + kUninstallerProgram + L"\" _?=" + folder);
    ASSERT_TRUE(uninstaller.process);
    HWND window = nullptr;
    ASSERT_TRUE(
            WaitUntil(uninstaller.process, [&] { return (window = VisibleDialogOf(uninstaller.id)) && Page(window); }));
    PostClick(GetDlgItem(window, kNext));
    const wchar_t* keep = german ? L"Meine Einstellungen f\u00fcr eine sp\u00e4tere Installation behalten"
                                 : L"Conserver mes param\u00e8tres pour une installation ult\u00e9rieure";
    HWND keepBox = nullptr;
    ASSERT_TRUE(WaitUntil(
            uninstaller.process, [&] { return (keepBox = Control(Page(window), L"Button", keep)) != nullptr; }));
    EXPECT_EQ(BST_CHECKED, SendMessageW(keepBox, BM_GETCHECK, 0, 0));
    EXPECT_EQ(german ? L"&Deinstallieren" : L"&D\u00e9sinstaller", Text(GetDlgItem(window, kNext)));

    // Cancel asks; No stays, Yes leaves with nothing removed.
    PostMessageW(window, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    HWND question = nullptr;
    ASSERT_TRUE(WaitUntil(
            uninstaller.process, [&] { return (question = VisibleDialogOf(uninstaller.id, window)) != nullptr; }));
    EXPECT_NE(std::wstring::npos, AllStatics(question).find(german ? L"abbrechen" : L"quitter"))
            << Narrow(AllStatics(question));
    // Its title and buttons too: Windows' own message box would draw its buttons in Windows' language.
    EXPECT_EQ(german ? L"Deinstallation von Velmora 3D Screensaver" : L"D\u00e9sinstallation de Velmora 3D Screensaver",
            Text(question));
    EXPECT_EQ(german ? L"&Ja" : L"&Oui", Text(GetDlgItem(question, IDYES)));
    EXPECT_EQ(german ? L"&Nein" : L"&Non", Text(GetDlgItem(question, IDNO)));
    Click(GetDlgItem(question, IDNO));
    EXPECT_TRUE(WaitUntil(uninstaller.process, [&] { return !IsWindow(question); }));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(uninstaller.process, 0)) << "No stays";
    PostMessageW(window, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    ASSERT_TRUE(WaitUntil(
            uninstaller.process, [&] { return (question = VisibleDialogOf(uninstaller.id, window)) != nullptr; }));
    Click(GetDlgItem(question, IDYES));
    EXPECT_EQ(1, Finish(uninstaller.process, kSetupBound)) << "cancelled";
    EXPECT_TRUE(Registered());
    ASSERT_EQ(0, RunUninstallerPlainly(folder, L"/PURGE"));
}

} // namespace

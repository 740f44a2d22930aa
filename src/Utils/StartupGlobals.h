#pragma once

#include "Utils/ExternLog.h"
#include "Utils/FastSqrt.h"
#include "Utils/LanguageManager.h"
#include "Utils/Log.h"
#include "Utils/SettingsContract.h"
#include "Utils/StartupSingleton.h"

#include <new>
#include <string>

namespace Storage {
class CMainStorage;
}

// The core services' process-wide objects, built before the program's entry
// point. They are members of one object so that the language fixes their
// order: built in the order written here, destroyed in reverse after main
// returns. The object is built at kStartupOrderCore, before every static
// initialiser without a priority, so any of them may log.
//
// The libraries above keep their own process-wide objects in their own files,
// each built at a priority around kStartupOrderCore: below it for objects that
// must outlive the core's (destroyed after the log, they must not log then),
// above it for objects that may log when destroyed.
//
// To add one: put the member at its place in the order below (a
// CStartupSingleton<T> with a forward declaration of T for an object created on
// first use and deleted at exit), and reach it as g_StartupGlobals.Name from the
// owner's accessor. No member may use a later one while it is built.
// The user's key of programs started at log-on, where the wallpaper's value lives (player and module alike).
inline constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct CStartupGlobals {
    CStartupGlobals() = default;
    // The log's file is closed here, within the writer's bound; the logs themselves stay (see below).
    ~CStartupGlobals();
    CStartupGlobals(const CStartupGlobals&) = delete;
    CStartupGlobals& operator=(const CStartupGlobals&) = delete;

    // The translations, from the built-in Languages.xml, English selected.
    CLanguageManager LanguageManager {""};

    // The application name the crash handling reports; set by the application's Create.
    std::string CrashAppName;
    // The value under HKCU's Run key (kRunKey) that starts the wallpaper at log-on.
    std::string RunValueName = kRunAtStartupValue;

    // What the tuning values reader reports for text after a parameter line.
    std::string TuningGrammarErrorText = "Error: Expected command or object tag";

    // The main log's place, taken before ExternLog so that ExternLog, built first, can hold the main log's address.
    CLogFile* const MainLogPlace = static_cast<CLogFile*>(::operator new(sizeof(CLogFile)));
    // The second file log (ExternLog.h); nothing writes to it. Destroyed after the main log's close.
    CExternLog ExternLogObject {MainLogPlace};
    // Never destroyed: a thread nobody joins (a song's opening or a start job given up, still inside a read) may
    // log until the process ends, after main returned and this object was destroyed. After the exit's close the
    // log goes on in memory alone.
    CLogFile& MainLogObject = *new (MainLogPlace) CLogFile;

    CFastSqrtTable FastSqrtTable;

    // the main storage
    CStartupSingleton<Storage::CMainStorage> MainStorage;
};

constexpr int kStartupOrderCore = 200;

extern CStartupGlobals g_StartupGlobals;

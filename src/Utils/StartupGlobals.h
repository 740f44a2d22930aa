#pragma once

#include "Utils/FastSqrt.h"
#include "Utils/LanguageManager.h"
#include "Utils/Log.h"
#include "Utils/StartupSingleton.h"

#include <string>

namespace Storage {
class CMainStorage;
}

class CControlledCamera;
class CDebugInfo;
class CIndexBufferManager;
struct DirectInputKeyboard;
struct DirectInputMouse;
struct DirectInputObject;
class CMessageQueue;
class ObjectInformationView;
class CResourceManager;
class CVertexBufferManager;

// The process-wide objects built before the program's entry point. They are
// members of one object so that the language fixes their order: built in the
// order written here, destroyed in reverse after main returns. The object is
// built before every other static initialiser of the program, so any of them
// may log.
//
// To add one: put the member at its place in the order below (a
// CStartupSingleton<T> with a forward declaration of T for an object created on
// first use and deleted at exit), and reach it as g_StartupGlobals.Name from the
// owner's accessor. No member may use a later one while it is built.
struct CStartupGlobals {
    // debug overlay (CDebugInfo)
    CStartupSingleton<CDebugInfo> DebugInfo;
    // The translations, from the built-in Languages.xml, English selected.
    CLanguageManager LanguageManager {""};

    // The application name the crash handling reports; set by the application's Create.
    std::string CrashAppName;
    // The value under HKCU's Run key that starts the wallpaper at log-on.
    std::string RunValueName = "QuorlinAnimatedWallpaper";

    // on-screen message queue
    CStartupSingleton<CMessageQueue> MessageQueue;
    // vertex and index buffer managers
    CStartupSingleton<CVertexBufferManager> VertexBufferManager;
    CStartupSingleton<CIndexBufferManager> IndexBufferManager;
    // list of all sound objects
    // DirectInput object and keyboard record
    CStartupSingleton<DirectInputObject> DirectInput;
    CStartupSingleton<DirectInputKeyboard> DirectInputKeyboardRecord;
    // the debug camera's mouse (released before the DirectInput object above)
    CStartupSingleton<DirectInputMouse> DirectInputMouseRecord;

    // What the tuning values reader reports for text after a parameter line.
    std::string TuningGrammarErrorText = "Error: Expected command or object tag";

    // shared depth-stencil surfaces of render targets

    CExternLog ExternLogObject {&MainLogObject};
    CLogFile MainLogObject;

    // ordered map read by the material effects

    CFastSqrtTable FastSqrtTable;

    // the debug camera (CControlledCamera or its orbit kind)
    CStartupSingleton<CControlledCamera> ControlledCamera;
    // the object-information view
    CStartupSingleton<ObjectInformationView> InformationView;
    // ordered map read by the render-queue parts of geometry objects
    // vector of the scene model
    // render-state cache (CResourceManager)
    CStartupSingleton<CResourceManager> ResourceManager;
    // texture maps' name map and record
    CStartupSingleton<Storage::CMainStorage> MainStorage;
    // vector of the blur renderers
    // effect manager
    // scene file descriptor registration
    // script support of the effects
};

extern CStartupGlobals g_StartupGlobals;

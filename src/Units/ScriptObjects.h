// The script wrappers of a scene and of its objects ("lua_Scene", "lua_Object",
// "lua_GeomObject"). The scene wrapper hands out one wrapper per object, each
// kept in the global named after the object, and deletes them when the host
// drops the scene.
#pragma once

#include "Units/AnimationController.h"
#include "Units/LuaClass.h"

#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;
class lua_Proxy;

class lua_Object {
public:
    static const char className[];
    static const LuaClass<lua_Object>::RegType methods[];

    enum Kind { KindObject = 1, KindGeomObject = 2 };

    lua_Object();
    lua_Object(const lua_Object&) = delete;
    lua_Object& operator=(const lua_Object&) = delete;
    virtual ~lua_Object();
    virtual void DrawDebugInfo();

    void SetObject(Object* object) { m_pObject = object; }
    Object* GetObject() const { return m_pObject; }
    void SetScene(Scene* scene) { m_pScene = scene; }
    int GetKind() const { return m_nKind; }
    // The wrapped object's name; empty without an object.
    std::string GetObjectName() const;
    void SetOutputDebugInfo(bool output) { m_bOutputDebugInfo = output; }
    // Wrappers alive in the process, for leak checks.
    static int GetLiveCount();
    // The "lua_Object" argument on top, popped: a "lua_GeomObject" counts as the object it is; any other class
    // raises the class check's script error. Null when the userdata holds no wrapper.
    static lua_Object* PopWrapper(lua_State* L);
    AnimationController& GetAnimations() { return m_Animations; }

    // --- Script methods (both classes unless noted) -------------------------------------
    int lua_GetPosition(lua_State* L);
    int lua_SetPosition(lua_State* L);
    int lua_AddAnimation(lua_State* L);
    int lua_StartAnimation(lua_State* L);
    int lua_StopAnimation(lua_State* L);
    int lua_Link(lua_State* L);
    int lua_Unlink(lua_State* L);
    int lua_Clone(lua_State* L); // "lua_Object" only
    int lua_GetName(lua_State* L);
    int lua_IsAnimationStarted(lua_State* L);
    int lua_OutputDebugInfo(lua_State* L);
    int lua_SetBoundingBoxSize(lua_State* L);
    int lua_SetStartAnimationFromParent(lua_State* L);
    int lua_GetDistanceToUnit(lua_State* L);
    int lua_GetDistanceToCamera(lua_State* L);
    int lua_SetAnimationSpeed(lua_State* L);
    int lua_PrintHierarchyToLog(lua_State* L);
    int lua_SetMatrixFromObject(lua_State* L);
    int lua_SetMatrixFromObjectAbs(lua_State* L);
    int lua_RotateX(lua_State* L);
    int lua_RotateY(lua_State* L);
    int lua_RotateZ(lua_State* L);
    int lua_RotateParentZ(lua_State* L);
    int lua_SetScale(lua_State* L);
    int lua_GetEulerAngles(lua_State* L);
    int lua_GetParentName(lua_State* L);

protected:
    // Logs the object-name line after a failure.
    void LogObjectName(const char* format = "\tObject name: \"%s\"\n") const;
    // The wrapped object; null (logged, with the method's name) when there is none.
    Object* Required(const char* method) const;
    // Reads one number in degrees and multiplies the local matrix by the rotation.
    int Rotate(lua_State* L, int axis, bool parentFrame, const char* name);
    void Relink(lua_State* L, bool link);

    bool m_bOutputDebugInfo = false;
    float m_fBoxSize = 50.0f;
    Object* m_pObject = nullptr;
    Scene* m_pScene = nullptr;
    AnimationController m_Animations;
    int m_nKind = KindObject;
};

class lua_GeomObject : public lua_Object {
public:
    static const char className[];
    static const LuaClass<lua_GeomObject>::RegType methods[];

    lua_GeomObject() { m_nKind = KindGeomObject; }
    ~lua_GeomObject() override;

    int lua_IsVisible(lua_State* L);
    int lua_SetVisible(lua_State* L);
    int lua_AddMeshAnimation(lua_State* L);
    int lua_AddSkeletalAnimation(lua_State* L);
    int lua_CloneGeometry(lua_State* L);
    int lua_SetMaterial(lua_State* L);
    int lua_GetMaterialName(lua_State* L);

private:
    GeomObject* Geometry() const;
};

class lua_Scene {
public:
    static const char className[];
    static const LuaClass<lua_Scene>::RegType methods[];

    lua_Scene();
    lua_Scene(const lua_Scene&) = delete;
    lua_Scene& operator=(const lua_Scene&) = delete;
    // Frees the list only: each wrapper belongs to its own userdata.
    ~lua_Scene();

    void SetScene(Scene* scene) { m_pScene = scene; }
    Scene* GetScene() const { return m_pScene; }
    // The proxy that keeps a pointer to this wrapper and must hear of its deletion.
    void SetOwner(lua_Proxy* owner) { m_pOwner = owner; }

    bool AddLuaObject(lua_Object* wrapper);
    bool HasLuaObject(const Object* object) const;
    bool HasLuaObjectNamed(const std::string& name) const;
    size_t GetLuaObjectCount() const { return m_Objects.size(); }
    // Deletes the wrapper and cuts its global's userdata off from it.
    void DeleteLuaObject(lua_State* L, lua_Object* wrapper);
    void DeleteLuaGeomObject(lua_State* L, lua_GeomObject* wrapper);
    void DeleteAllLuaObjects(lua_State* L);
    void DrawDebugInfo();
    // A wrapper's userdata was collected: forget it.
    static void OnWrapperDeleted(lua_Object* wrapper);
    // Scene wrappers alive in the process, for leak checks.
    static int GetLiveCount();

    int lua_GetObject(lua_State* L);
    int lua_GetGeomObject(lua_State* L);
    int lua_FillTableWithObjectNames(lua_State* L);
    int lua_FillTableWithGeomObjectNames(lua_State* L);
    int lua_CloneUnitObject(lua_State* L);
    int lua_HasObject(lua_State* L);
    // Clones the geometry objects of root's hierarchy under postfix into scene;
    // with renameBoneRoots the postfix goes before a "_Dummy01" or "_Bip01" ending.
    static void CloneUnitObjectHierarchy(
            Object* root, const std::string& postfix, Scene* scene, bool copyMeshes, bool renameBoneRoots = true);

private:
    void DeleteWrapper(lua_State* L, lua_Object* wrapper, const char* checkName);
    // The wrapper of class T for the object, kept in the global of its name.
    template <class T> lua_Object* MakeWrapper(lua_State* L, Object* object);
    int FillTable(
            lua_State* L, bool geometryOnly, const char* function, const char* countMessage, const char* checkName);

    Scene* m_pScene = nullptr;
    std::vector<lua_Object*> m_Objects;
    lua_Proxy* m_pOwner = nullptr;
};

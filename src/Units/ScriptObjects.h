// The script wrappers of a scene and of its objects ("lua_Scene", "lua_Object",
// "lua_GeomObject"). The scene wrapper hands out one wrapper per object, each
// kept in the global named after the object, and deletes them when the host
// drops the scene.
#pragma once

#include "Units/LuaClass.h"

#include <string>
#include <vector>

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

protected:
    bool m_bOutputDebugInfo = false;
    float m_fBoxSize = 50.0f;
    Object* m_pObject = nullptr;
    Scene* m_pScene = nullptr;
    int m_nKind = KindObject;
};

class lua_GeomObject : public lua_Object {
public:
    static const char className[];
    static const LuaClass<lua_GeomObject>::RegType methods[];

    lua_GeomObject() { m_nKind = KindGeomObject; }
    ~lua_GeomObject() override;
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

private:
    void DeleteWrapper(lua_State* L, lua_Object* wrapper, const char* checkName);

    Scene* m_pScene = nullptr;
    std::vector<lua_Object*> m_Objects;
    lua_Proxy* m_pOwner = nullptr;
};

// Binds one native class to Lua 5.1: the class name becomes a global table of
// methods that also constructs objects; each object is a full userdata with a
// private field table; the collector deletes the native object.
//
// A bound class T provides
//     static const char className[];
//     static const LuaClass<T>::RegType methods[];   // ended by {nullptr, nullptr}
// and a constructor taking the Lua state or nothing.
#pragma once

#include "Graphics/Lua/LuaSandbox.h"
#include "Utils/Log.h"

#include <lua.hpp>

#include <cstdio>
#include <type_traits>
#include <unordered_map>
#include <utility>

// Registry key of the state's main thread (one address for every class).
inline void* LuaMainThreadKey()
{
    static char key = 0;
    return &key;
}

// The main thread of L's state. Script calls arrive on coroutines, which the
// collector frees once the script drops them; native objects keep only this
// one. L itself until a class was registered on the main thread.
inline lua_State* LuaMainThread(lua_State* L)
{
    lua_pushlightuserdata(L, LuaMainThreadKey());
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main != nullptr ? main : L;
}

// A bound class may offer bool DeferDeletion(): true while native code is
// running on the object, which then deletes itself once that work is done.
template <class U, class = void> struct HasDeferDeletion : std::false_type { };
template <class U>
struct HasDeferDeletion<U, std::void_t<decltype(std::declval<U&>().DeferDeletion())>> : std::true_type { };

template <class T> class LuaClass {
public:
    struct RegType {
        const char* name;
        int (T::*function)(lua_State* L);
    };

    // The block of every bound userdata; object is null once native code took it away.
    struct Userdata {
        T* object;
        int instanceRef;
    };

    static void Register(lua_State* L)
    {
        lua_pushlightuserdata(L, LuaMainThreadKey());
        if (lua_pushthread(L) == 1) {
            lua_rawset(L, LUA_REGISTRYINDEX);
        } else {
            lua_pop(L, 2);
        }

        lua_newtable(L);
        lua_pushvalue(L, -1);
        methodsRef = luaL_ref(L, LUA_REGISTRYINDEX);
        const int methods = lua_gettop(L);

        luaL_newmetatable(L, T::className);
        const int metatable = lua_gettop(L);

        lua_pushvalue(L, methods);
        SetRawGlobal(L, T::className);

        lua_pushvalue(L, methods);
        lua_setfield(L, metatable, "__metatable");
        lua_pushcfunction(L, Index);
        lua_setfield(L, metatable, "__index");
        lua_pushcfunction(L, NewIndex);
        lua_setfield(L, metatable, "__newindex");
        lua_pushcfunction(L, ToString);
        lua_setfield(L, metatable, "__tostring");
        lua_pushcfunction(L, Collect);
        lua_setfield(L, metatable, "__gc");

        lua_newtable(L);
        lua_pushcfunction(L, Construct);
        lua_pushvalue(L, -1);
        lua_setfield(L, methods, "new");
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, methods);

        for (const RegType* entry = T::methods; entry->name != nullptr; ++entry) {
            lua_pushlightuserdata(L, const_cast<RegType*>(entry));
            lua_pushcclosure(L, Dispatch, 1);
            lua_setfield(L, methods, entry->name);
        }
        lua_pop(L, 2);
    }

    // The native object of the userdata at index; a script error when the value
    // is not of this class. Null for a wrapper whose object was taken away.
    static T* Check(lua_State* L, int index)
    {
        Userdata* ud = static_cast<Userdata*>(luaL_checkudata(L, index, T::className));
        return ud->object;
    }

    // Whether the value at index is a userdata of this class; never raises.
    static bool Is(lua_State* L, int index)
    {
        if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index) || !lua_getmetatable(L, index)) return false;
        luaL_getmetatable(L, T::className);
        const bool ours = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        return ours;
    }

    // The object of the userdata at index, or null when it is none of this class; never raises.
    static T* Test(lua_State* L, int index)
    {
        return Is(L, index) ? static_cast<Userdata*>(lua_touserdata(L, index))->object : nullptr;
    }

    // Native code deleted (or is about to delete) the object: its userdata, if
    // any still exists, no longer reaches it, so the collector leaves it alone.
    static void Forget(T* object)
    {
        auto found = Blocks().find(object);
        if (found == Blocks().end()) return;
        found->second->object = nullptr;
        Blocks().erase(found);
    }

    // Cuts the userdata at index off entirely: no object, no field table, no
    // metatable (so neither methods nor the collector reach it again).
    static void Detach(lua_State* L, int index)
    {
        index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
        if (!Is(L, index)) return;
        Userdata* ud = static_cast<Userdata*>(lua_touserdata(L, index));
        if (ud->object != nullptr) Blocks().erase(ud->object);
        ud->object = nullptr;
        luaL_unref(L, LUA_REGISTRYINDEX, ud->instanceRef);
        ud->instanceRef = LUA_NOREF;
        lua_pushnil(L);
        lua_setmetatable(L, index);
    }

    // Whether a userdata of this class still holds the object.
    static bool IsBound(T* object) { return Blocks().count(object) != 0; }

    static int methodsRef;

private:
    static std::unordered_map<T*, Userdata*>& Blocks()
    {
        static std::unordered_map<T*, Userdata*> blocks;
        return blocks;
    }

    static T* Create(lua_State* L)
    {
        if constexpr (std::is_constructible_v<T, lua_State*>) {
            return new T(LuaMainThread(L));
        } else {
            (void)L;
            return new T();
        }
    }

    static int Construct(lua_State* L)
    {
        if (lua_gettop(L) > 0) lua_remove(L, 1);
        T* object = Create(L);
        Userdata* ud = static_cast<Userdata*>(lua_newuserdata(L, sizeof(Userdata)));
        ud->object = object;
        ud->instanceRef = LUA_NOREF;
        luaL_getmetatable(L, T::className);
        lua_setmetatable(L, -2);
        lua_newtable(L);
        ud->instanceRef = luaL_ref(L, LUA_REGISTRYINDEX);
        Blocks()[object] = ud;
        return 1;
    }

    static int Dispatch(lua_State* L)
    {
        ChargeNativeCall(L);
        T* object = Check(L, 1);
        const RegType* entry = static_cast<const RegType*>(lua_touserdata(L, lua_upvalueindex(1)));
        if (object == nullptr) {
            LogPrintf(&MainLog, "Error at function %s:%s, the script object has no native object.\n", T::className,
                    entry->name);
            return 0;
        }
        // The userdata stays in this frame while the method runs, so a script
        // that drops its last reference meanwhile (manager = nil, then a
        // collection inside Update) cannot have the object deleted under it.
        const int arguments = lua_gettop(L) - 1;
        lua_pushlightuserdata(L, object);
        lua_pushlightuserdata(L, const_cast<RegType*>(entry));
        lua_pushcclosure(L, Invoke, 2);
        lua_insert(L, 2);
        lua_call(L, arguments, LUA_MULTRET);
        return lua_gettop(L) - 1;
    }

    static int Invoke(lua_State* L)
    {
        T* object = static_cast<T*>(lua_touserdata(L, lua_upvalueindex(1)));
        const RegType* entry = static_cast<const RegType*>(lua_touserdata(L, lua_upvalueindex(2)));
        return (object->*(entry->function))(L);
    }

    static int Index(lua_State* L)
    {
        // The methods table of this object's own state: methodsRef names the
        // registry slot of the state registered last, and tests and hosts may
        // keep several states alive at once.
        if (lua_getmetatable(L, 1)) {
            lua_pushliteral(L, "__metatable");
            lua_rawget(L, -2);
            lua_remove(L, -2);
        } else {
            lua_rawgeti(L, LUA_REGISTRYINDEX, methodsRef);
        }
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 2);
        Userdata* ud = static_cast<Userdata*>(lua_touserdata(L, 1));
        if (ud == nullptr || ud->instanceRef == LUA_NOREF) {
            lua_pushnil(L);
            return 1;
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, ud->instanceRef);
        lua_pushvalue(L, 2);
        lua_gettable(L, -2);
        return 1;
    }

    static int NewIndex(lua_State* L)
    {
        Userdata* ud = static_cast<Userdata*>(lua_touserdata(L, 1));
        if (ud == nullptr || ud->instanceRef == LUA_NOREF) return 0;
        lua_rawgeti(L, LUA_REGISTRYINDEX, ud->instanceRef);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_settable(L, -3);
        return 0;
    }

    static int ToString(lua_State* L)
    {
        Userdata* ud = static_cast<Userdata*>(lua_touserdata(L, 1));
        char address[32];
        snprintf(address, sizeof(address), "%p", ud != nullptr ? static_cast<void*>(ud->object) : nullptr);
        lua_pushfstring(L, "%s (%s)", T::className, address);
        return 1;
    }

    static int Collect(lua_State* L)
    {
        Userdata* ud = static_cast<Userdata*>(lua_touserdata(L, 1));
        if (ud == nullptr) return 0;
        luaL_unref(L, LUA_REGISTRYINDEX, ud->instanceRef);
        ud->instanceRef = LUA_NOREF;
        T* object = ud->object;
        ud->object = nullptr;
        if (object != nullptr) {
            Blocks().erase(object);
            if constexpr (HasDeferDeletion<T>::value) {
                if (object->DeferDeletion()) return 0;
            }
            delete object;
        }
        return 0;
    }
};

template <class T> int LuaClass<T>::methodsRef = LUA_NOREF;

// The woodland features' objects, one of each kind, made on first use and destroyed in reverse order of making. The
// application holds them without knowing their kinds: the steps file's rows name them.
#pragma once

#include <memory>
#include <vector>

class WoodlandFeatures {
public:
    WoodlandFeatures() = default;
    WoodlandFeatures(const WoodlandFeatures&) = delete;
    WoodlandFeatures& operator=(const WoodlandFeatures&) = delete;
    ~WoodlandFeatures()
    {
        while (!m_Objects.empty()) m_Objects.pop_back();
    }

    template <class Feature> Feature& Get()
    {
        for (const Held& held : m_Objects)
            if (held.kind == &kKind<Feature>) return *static_cast<Feature*>(held.object.get());
        m_Objects.push_back({&kKind<Feature>, Object(new Feature(), &Delete<Feature>)});
        return *static_cast<Feature*>(m_Objects.back().object.get());
    }

private:
    // One address for each kind of feature.
    template <class Feature> static inline const char kKind = 0;
    template <class Feature> static void Delete(void* object) { delete static_cast<Feature*>(object); }
    using Object = std::unique_ptr<void, void (*)(void*)>;
    struct Held {
        const char* kind;
        Object object;
    };
    std::vector<Held> m_Objects;
};

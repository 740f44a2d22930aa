// Map: the textures of one role in a material (diffuse, alpha, light map,
// environment, projection ...): the frame list of a frame animation, the
// texture-coordinate set and address modes, and a texture transform that an
// optional texture-transform animation moves every frame. The frame list only
// points at textures: the scene's texture cache owns them.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Graphics/TexMap/TexMapLimits.h"
#include "Graphics/TexMap/TextureSources.h"
#include "Utils/Timer.h"

class SceneTextureCache;

// Speeds and constants of a texture-transform animation.
struct TextureTransformAnimation {
    float RotZ = 0.0f; // radians per second
    float RotCenterX = 0.0f;
    float RotCenterY = 0.0f;
    float x = 0.0f; // scroll speeds, texture units per second
    float y = 0.0f;
    float ScalingX = 1.0f;
    float ScalingY = 1.0f;

    // The angle and scroll distances reached after t seconds.
    TextureTransformAnimation AtTime(float t) const;
};

// Eleven floats that SetTransform stores; kept and copied, read by nothing.
struct TransformParameters {
    float values[11];
};

class Map {
public:
    // Map kinds; the ids of GetType, the scene cache and the material's slots.
    enum MapType {
        Diffuse = 0,
        Diffuse2 = 1,
        Diffuse3 = 2,
        Bump = 3,
        Environment = 4,
        Alpha = 5,
        Light = 6,
        DiffuseAlpha = 7,
        EnvAlpha = 8,
        Projection = 9,
        Specular = 10,
        Other = 11
    };

    // Lets the application shrink the size requested for a texture before it
    // is loaded.
    class CTextureSizeModifier {
    public:
        virtual void ModifyTextureSize(const char* name, unsigned& width, unsigned& height) = 0;
        virtual ~CTextureSizeModifier() = default;
    };

    Map();
    Map(const Map& other);
    Map& operator=(const Map& other);

    // --- Virtual operations, in slot order --------------------------------------
    virtual void UpdateTransform();
    virtual IDirect3DBaseTexture9* LoadTexture(
            IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info)
            = 0;
    virtual int GetType() = 0;
    virtual int32_t GetCurrentFrame();
    virtual void SetFrameRate(float framesPerSecond);
    virtual void SetAnimationDelay(float seconds);
    virtual void SetTransformAnimation(const TextureTransformAnimation& animation, float startTime);
    virtual TextureTransformAnimation GetTransformAnimation();
    virtual void SetTransform(const TransformParameters& parameters);
    virtual void AddTexture(IDirect3DBaseTexture9* texture);
    virtual DWORD GetTexCoordIndex();
    virtual ~Map();
    virtual DWORD GetTransformFlags();
    virtual IDirect3DBaseTexture9* GetCurrentTexture();

    // --- Loading -----------------------------------------------------------
    // Without a companion: LoadTextures with no key prefix. With one: the
    // companion's name is the key prefix, and newly loaded textures get the
    // companion's colour (CombineWithAlpha).
    void Load(const TextureMapRecord& record, const TextureImageMap& images, SceneTextureCache& scene, Map* companion);
    // Appends the record's textures to the frame list, through the scene's cache.
    void LoadTextures(const TextureMapRecord& record, const TextureImageMap& images, SceneTextureCache& scene,
            const std::string& keyPrefix);
    // Copies the companion's colour into this map's textures, keeping their alpha.
    void CombineWithAlpha(Map* companion);
    // Checks an image's header and fills the request for it: the record's size held to the image's and to
    // kMaxTextureEdge, shrunk by the size modifier, and charged to the scene file's texture budget. False, with a
    // log line naming the image (or the material and map), when the image is refused.
    bool PrepareLoad(const TextureMapRecord& record, const ImageBlob& image, const std::string& name,
            SceneTextureCache& scene, TextureLoadInfo* info);

    static void SetTextureSizeModifier(CTextureSizeModifier* modifier);
    static CTextureSizeModifier* GetTextureSizeModifier();
    // The D3DX filter of every image load; returns the previous one.
    static DWORD SetTextureLoadFilter(DWORD filter);

    // --- Plain accessors ------------------------------------------------------
    const std::string& GetName() const { return m_name; }
    uint16_t GetAddressModes() const { return m_addressModes; }
    D3DTEXTUREADDRESS GetAddressU() const { return m_addressU; }
    D3DTEXTUREADDRESS GetAddressV() const { return m_addressV; }
    void SetAddressModes(D3DTEXTUREADDRESS u, D3DTEXTUREADDRESS v);
    void SetTexCoordIndex(uint16_t index);
    D3DXMATRIX* GetTransformMatrix() { return &m_transform; }
    // The first frame, null when there is none.
    IDirect3DBaseTexture9** GetTextures() { return m_frames.empty() ? nullptr : m_frames.data(); }
    size_t GetTextureCount() const { return m_frames.size(); }
    void ClearTextures();
    void SetTransformOffset(float u, float v);
    void SetTransformScale(float u, float v);
    // A fixed frame index; -1 goes back to the frame animation.
    void SetCurrentFrame(int32_t frame) { m_frameOverride = frame; }
    // Changes the rate without a jump in the frame index.
    void ChangeFrameRate(float framesPerSecond);
    // Always true while frames animate; otherwise whether something a material
    // binds changed since the last call.
    bool HasChanged();
    bool IsNewlyLoaded() const { return m_bNewlyLoaded; }
    bool HasTransformParameters() const { return m_bParametersSet; }
    const TransformParameters& GetTransformParameters() const { return m_parameters; }

protected:
    std::string m_name;
    uint16_t m_texCoordIndex = 0;
    std::vector<IDirect3DBaseTexture9*> m_frames;
    CLocalTimer m_frameTimer;
    float m_frameRate = 0.0f;
    uint16_t m_addressModes = 0;
    D3DTEXTUREADDRESS m_addressU = D3DTADDRESS_WRAP;
    D3DTEXTUREADDRESS m_addressV = D3DTADDRESS_WRAP;
    CLocalTimer m_transformTimer;
    bool m_bAnimated = false;
    bool m_bParametersSet = false;
    TextureTransformAnimation m_animation;
    TransformParameters m_parameters;
    TextureTransformAnimation m_current;
    float m_offsetU = 0.0f;
    float m_offsetV = 0.0f;
    float m_scaleU = 1.0f;
    float m_scaleV = 1.0f;
    D3DXMATRIX m_transform;
    bool m_bNewlyLoaded = false;
    bool m_bChanged = false;
    float m_frameOffset = 0.0f;
    int32_t m_frameOverride = -1;
};

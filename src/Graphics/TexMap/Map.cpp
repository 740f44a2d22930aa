// Map's own state: construction and assignment, the frame animation and the
// texture-transform animation.
#include "Graphics/TexMap/Map.h"

#include "Utils/NumericUtils.h"

#include <cmath>
#include <cstdlib>

// Only the angle and the scroll are scaled by time; the rotation centre and the scaling are
// constants that pass through. In the result RotZ, x and y are therefore an angle and distances,
// no longer speeds: RotZ 0.5 at t = 4 gives 2 radians.
TextureTransformAnimation TextureTransformAnimation::AtTime(float t) const
{
    TextureTransformAnimation at = *this;
    at.RotZ = RotZ * t;
    at.x = x * t;
    at.y = y * t;
    return at;
}

Map::Map() : m_frameTimer(1.0f, 0.0f, GetGlobalTimer()), m_transformTimer(1.0f, 0.0f, GetGlobalTimer())
{
    for (float& value : m_parameters.values) value = 0.0f;
    // The draws go to floats 4, 7, 5, 8, 6, 9 in this order.
    static const int drawOrder[6] = {4, 7, 5, 8, 6, 9};
    for (int index : drawOrder) m_parameters.values[index] = RandomFraction() * 1000.0f;
    D3DXMatrixIdentity(&m_transform);
}

// Delegates to the default constructor, so a copy also makes the six random draws before the
// assignment overwrites them.
Map::Map(const Map& other) : Map()
{
    *this = other;
}

// Copies the texture pointers, not the textures, so both maps then show the same ones. A field
// added to Map must be added here too, or copies silently keep its default.
Map& Map::operator=(const Map& other)
{
    if (this == &other) return *this;
    m_name = other.m_name;
    m_texCoordIndex = other.m_texCoordIndex;
    m_frames = other.m_frames;
    m_frameTimer = other.m_frameTimer;
    m_frameRate = other.m_frameRate;
    m_addressModes = other.m_addressModes;
    m_addressU = other.m_addressU;
    m_addressV = other.m_addressV;
    m_transformTimer = other.m_transformTimer;
    m_bAnimated = other.m_bAnimated;
    m_bParametersSet = other.m_bParametersSet;
    m_animation = other.m_animation;
    m_parameters = other.m_parameters;
    m_current = other.m_current;
    m_offsetU = other.m_offsetU;
    m_offsetV = other.m_offsetV;
    m_scaleU = other.m_scaleU;
    m_scaleV = other.m_scaleV;
    m_transform = other.m_transform;
    m_bNewlyLoaded = other.m_bNewlyLoaded;
    m_bChanged = other.m_bChanged;
    m_frameOffset = other.m_frameOffset;
    m_frameOverride = other.m_frameOverride;
    return *this;
}

Map::~Map() = default;

void Map::UpdateTransform()
{
    // Without frames or an animation the matrix stays as it was, and offset or scale changes do
    // not reach it.
    if (m_frames.empty() || !m_bAnimated) return;
    const float t = static_cast<float>(m_transformTimer.GetTime());
    m_current = m_animation.AtTime(t);

    const D3DXVECTOR3 translation(m_offsetU + m_current.x, m_offsetV + m_current.y, 0.0f);
    // A quaternion about z takes half the angle: RotZ = pi gives (0, 0, 1, 0), a half turn.
    const D3DXQUATERNION rotation(0.0f, 0.0f, sinf(0.5f * m_current.RotZ), cosf(0.5f * m_current.RotZ));
    const D3DXVECTOR3 centre(m_current.RotCenterX, m_current.RotCenterY, 0.0f);
    const D3DXVECTOR3 scaling(m_scaleU * m_current.ScalingX, m_scaleV * m_current.ScalingY, 0.0f);
    // With no scaling centre given, scaling is about the origin, while rotation is about the
    // animation's centre.
    D3DXMatrixTransformation(&m_transform, nullptr, nullptr, &scaling, &centre, &rotation, &translation);
    // Two-component texture coordinates take the translation from the third row.
    m_transform._31 = m_transform._41;
    m_transform._32 = m_transform._42;
    m_bChanged = true;
}

int32_t Map::GetCurrentFrame()
{
    // The override is returned without a range check; GetCurrentTexture does that check.
    if (m_frameOverride > -1) return m_frameOverride;
    // Written as a negated comparison so that a NaN rate also gives frame 0.
    if (!(m_frameRate > 0.0f) || m_frames.empty()) return 0;
    const double v = m_frameRate * m_frameTimer.GetTime() + m_frameOffset;
    if (!std::isfinite(v)) return 0;
    // Truncated toward zero; a negative index wraps through the unsigned
    // range. Far outside 32 bits (a clock run for years) wrap modulo 2^32
    // instead of overflowing the conversion.
    const double wrapped = std::fabs(v) < 2147483648.0 ? v : std::fmod(v, 4294967296.0);
    const int64_t index = static_cast<int64_t>(wrapped);
    // At 10 frames a second, 0.75 s gives 7.5, then 7, which is frame 3 of 4. An index of -1
    // becomes 4294967295: frame 3 of 4, but frame 0 of 3.
    return static_cast<int32_t>(static_cast<uint32_t>(index) % m_frames.size());
}

void Map::SetFrameRate(float framesPerSecond)
{
    m_frameOffset = 0.0f;
    m_frameTimer.SetTime(0.0f);
    m_frameRate = framesPerSecond;
}

// Call it after SetFrameRate, which sets the same clock back to zero.
void Map::SetAnimationDelay(float seconds)
{
    m_frameTimer.SetTime(-seconds);
}

// The matrix is identity until the next UpdateTransform, even with a non-zero start time.
void Map::SetTransformAnimation(const TextureTransformAnimation& animation, float startTime)
{
    m_bAnimated = true;
    m_transformTimer.SetTime(startTime);
    m_animation = animation;
    m_current = TextureTransformAnimation();
    D3DXMatrixIdentity(&m_transform);
    m_bChanged = true;
}

TextureTransformAnimation Map::GetTransformAnimation()
{
    return m_animation;
}

void Map::SetTransform(const TransformParameters& parameters)
{
    m_bParametersSet = true;
    m_parameters = parameters;
}

// Takes no reference: the texture must outlive its place in the list.
void Map::AddTexture(IDirect3DBaseTexture9* texture)
{
    m_frames.push_back(texture);
    m_bChanged = true;
}

DWORD Map::GetTexCoordIndex()
{
    return m_texCoordIndex;
}

// Uses the same condition as UpdateTransform, so the matrix is applied only while it is being kept
// up to date.
DWORD Map::GetTransformFlags()
{
    return m_frames.empty() || !m_bAnimated ? D3DTTFF_DISABLE : D3DTTFF_COUNT2;
}

IDirect3DBaseTexture9* Map::GetCurrentTexture()
{
    const int32_t index = GetCurrentFrame();
    if (index < 0 || static_cast<size_t>(index) >= m_frames.size()) return nullptr;
    return m_frames[index];
}

void Map::SetAddressModes(D3DTEXTUREADDRESS u, D3DTEXTUREADDRESS v)
{
    m_addressU = u;
    m_addressV = v;
    m_bChanged = true;
}

void Map::SetTexCoordIndex(uint16_t index)
{
    m_texCoordIndex = index;
    m_bChanged = true;
}

void Map::ClearTextures()
{
    m_frames.clear();
    m_bChanged = true;
}

void Map::SetTransformOffset(float u, float v)
{
    m_offsetU = u;
    m_offsetV = v;
}

void Map::SetTransformScale(float u, float v)
{
    m_scaleU = u;
    m_scaleV = v;
}

void Map::ChangeFrameRate(float framesPerSecond)
{
    // Folds the frames played so far into the offset before the clock restarts: 2 s at 10 a second
    // stores 20, and one second later at rate 5 the index is 25.
    m_frameOffset = static_cast<float>(m_frameOffset + double(m_frameRate) * m_frameTimer.GetTime());
    m_frameTimer.SetTime(0.0f);
    m_frameRate = framesPerSecond;
}

bool Map::HasChanged()
{
    // Returns before the flag is cleared, so a pending change is still reported once the frames
    // stop animating.
    if ((m_frameRate > 0.0f || m_frameOverride > -1) && !m_frames.empty()) return true;
    const bool changed = m_bChanged;
    // Reading consumes the change: a second caller would not see it.
    m_bChanged = false;
    return changed;
}

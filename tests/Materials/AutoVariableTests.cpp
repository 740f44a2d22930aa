// Automatic shader variables: which a technique binds and in what order, the
// values of the transforms, fog, clip plane, camera and lights, the array
// forms over the scene's light list, and the normalization cube map.
#include "MaterialFixture.h"

#include "Scene/Material/NormalizationCubeMap.h"
#include "Graphics/ResourceManager.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

using namespace MaterialTest;
using TestSupport::LogCapture;

namespace {

// Direct3D 9 passes float render states such as fog start, fog density and depth bias as a DWORD
// holding the float's bit pattern, so a numeric cast would store the wrong thing: 1.0f must travel
// as 0x3F800000, not as 1. The memcpy does this without breaking the aliasing rules.
DWORD Bits(float value)
{
    DWORD bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Compares four floats with a tolerance that grows with the expected value: about 0.00001 around
// zero, about 0.003 at 300, and wide enough in scale for FLT_MAX. An expected infinity can't be
// checked here, since infinity minus infinity is NaN and fails; such elements need std::isinf. The
// pointer must lead to at least four readable floats, and the failing component's index is
// printed.
void ExpectVector(const float* actual, float x, float y, float z, float w)
{
    const float expected[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-5f * (1.0f + std::fabs(expected[i]))) << i;
}

// Builds one entry of the scene's light list. Everything not set here is zero, Attenuation2 and
// the colours included. The x coordinate is the mark by which the tests tell one light from
// another, as y, z and w are the same for each.
SceneLightValues SceneLight(float x, float range, float smooth, float attenuation1)
{
    SceneLightValues values = {};
    values.light.Attenuation0 = 1.0f;
    values.light.Attenuation1 = attenuation1;
    values.worldPosition = D3DXVECTOR4(x, 2.0f, 3.0f, 1.0f);
    values.shaderRange = range;
    values.shaderAttenuationSmooth = smooth;
    return values;
}

// Fixture with one material on the "TestAuto" effect. The tests put transforms, render states and
// lights into the resource manager or the `lights` source, call UpdateAutoVariables with a light
// index, and read the results back from the technique through Variable().
class AutoVariableTest : public MaterialDeviceTest {
protected:
    void SetUp() override
    {
        MaterialDeviceTest::SetUp();
        // A skip in the base set-up doesn't leave this method by itself, so without the check a
        // material would be made with no usable device. On a skip `material` stays null.
        if (IsSkipped()) return;
        material = Make(Record("Auto", {}));
        material->SetEffectPattern("TestAuto");
    }
    void TearDown() override
    {
        // The resource manager is a singleton and outlives the test, while `manager` is an address
        // inside this fixture. It is taken back here so that the next test doesn't start with a
        // pointer to a destroyed object.
        CResourceManager::Instance()->SetActiveLightManager(nullptr);
        MaterialDeviceTest::TearDown();
    }
    // Looks the name up in the technique of whatever `material` points to at the moment. Nothing
    // is checked on the way, so the technique must already exist and must declare the name; a test
    // that sets `material` to null can't use this.
    EffectVariable& Variable(const char* name) { return *material->GetTechnique()->GetVariable(name); }

    Material* material = nullptr;
    // Any address: the fake light source never reads it.
    int m_managerStandIn = 0;
    // Only the address has meaning. There is no LightManager behind it, so calling a method or
    // reading a member through it would be undefined behaviour; the light data itself is put into
    // `lights.lights`.
    LightManager* manager = reinterpret_cast<LightManager*>(&m_managerStandIn);
};

} // namespace

TEST_F(AutoVariableTest, TheTechniquesAutomaticNamesAreBoundInNameOrder)
{
    // The pass count is asked for before the bindings are read. The test of the copied material
    // shows why the order matters: its bindings are empty before this call and filled after it.
    ASSERT_EQ(1, material->GetPassCount());
    std::vector<std::string> names;
    std::vector<int32_t> ids;
    // Names and ids are collected in the same pass, so equal positions in the two lists belong
    // together: "ClipPlane" has 32 and "WorldViewProjectionMatrix" has 0. The ids are out of
    // numeric order, which shows that the sorting is by name.
    for (const AutoVariableBinding& binding : material->GetMaterialEffect().GetAutoVariables()) {
        names.push_back(binding.variable->GetName());
        ids.push_back(binding.id);
    }
    EXPECT_EQ(std::vector<std::string>({"ClipPlane", "EyePosition", "FogColor", "FogLinearParameters",
                      "InverseTransposeWorldMatrix", "LightMaterialDiffuse", "LightPosition", "LightRangeValues",
                      "NormalizationCubeMap", "ShaderLightParameters", "TextureFactor", "WorldViewProjectionMatrix"}),
            names);
    EXPECT_EQ(std::vector<int32_t>({32, 5, 20, 22, 7, 12, 9, 10, 8, 27, 6, 0}), ids);
}

TEST_F(AutoVariableTest, ValuesComeFromTheCacheTheCameraAndTheMaterial)
{
    ASSERT_EQ(1, material->GetPassCount());
    CResourceManager* cache = CResourceManager::Instance();
    D3DXMATRIX identity, scale, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixScaling(&scale, 2.0f, 2.0f, 2.0f);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 1.0f, 100.0f);
    // With world and view both identity, the combined matrix is the projection alone, so the test
    // needs no product of its own for comparison.
    cache->SetTransform(D3DTS_WORLD, &identity);
    cache->SetTransform(D3DTS_VIEW, &identity);
    cache->SetTransform(D3DTS_PROJECTION, &projection);
    cache->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_ARGB(255, 128, 64, 32));
    cache->SetRenderState(D3DRS_FOGSTART, Bits(100.0f));
    cache->SetRenderState(D3DRS_FOGEND, Bits(300.0f));
    cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    lights.hasCamera = true;
    lights.eye = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    D3DMATERIAL9 colours = {};
    colours.Diffuse = {0.5f, 1.0f, 0.25f, 1.0f};
    m_pDevice->SetMaterial(&colours);
    const D3DLIGHT9 light = PointLight(0.5f, 0.5f, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Light 3 is used instead of light 0, so the diffuse value below is right only if the update
    // follows the enabled light and doesn't simply read slot 0.
    cache->SetLight(3, &light);
    cache->LightEnable(3, TRUE);

    material->GetMaterialEffect().UpdateAutoVariables(0);
    D3DXMATRIX expected;
    D3DXMatrixTranspose(&expected, &projection);
    // A bytewise comparison is possible because multiplying by identity matrices rounds nothing.
    // It is stricter than a float comparison, as even a zero of the other sign would fail. The
    // expected matrix is transposed, since the variables hold matrices in the layout the shader
    // constants take.
    EXPECT_EQ(0, memcmp(&expected, Variable("WorldViewProjectionMatrix").GetMatrix(), sizeof(expected)));
    // Colour bytes are divided by 255: 128, 64 and 32 give 0.50196, 0.25098 and 0.12549. The
    // linear fog parameters on the next line are 1 / (end - start) and the end: 1 / (300 - 100) =
    // 0.005, and 300.
    ExpectVector(Variable("FogColor").GetVector(), 0.50196f, 0.25098f, 0.12549f, 1.0f);
    ExpectVector(Variable("FogLinearParameters").GetVector(), 0.005f, 300.0f, 0.0f, 0.0f);
    // With no clip plane enabled the plane is (0, 0, 0, 1). Its dot product with a point whose w
    // is 1 is 1 everywhere, so a shader that clips below zero keeps every such point.
    ExpectVector(Variable("ClipPlane").GetVector(), 0.0f, 0.0f, 0.0f, 1.0f);
    ExpectVector(Variable("EyePosition").GetVector(), 4.0f, 5.0f, 6.0f, 0.0f);
    // Light diffuse times material diffuse, component by component: 0.5 * 0.5, 0.5 * 1 and 1 *
    // 0.25, with alpha 1.
    ExpectVector(Variable("LightMaterialDiffuse").GetVector(), 0.25f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(0xFF000000u, Variable("TextureFactor").GetDWORD());
    EXPECT_EQ(EffectVariable::TVTexture, Variable("NormalizationCubeMap").GetType());
    EXPECT_EQ(GetNormalizationCubeMap(), Variable("NormalizationCubeMap").GetTexture());

    // A uniform scale by 2 gives an inverse scale by 0.5.
    cache->SetTransform(D3DTS_WORLD, &scale);
    // The variable still holds (4, 5, 6) from the first update. Without a camera it must be
    // overwritten with zeros, not left at the last known eye position.
    lights.hasCamera = false;
    material->GetMaterialEffect().UpdateAutoVariables(0);
    const float* inverse = Variable("InverseTransposeWorldMatrix").GetMatrix();
    EXPECT_FLOAT_EQ(0.5f, inverse[0]);
    EXPECT_FLOAT_EQ(0.5f, inverse[5]);
    EXPECT_FLOAT_EQ(0.5f, inverse[10]);
    EXPECT_FLOAT_EQ(1.0f, inverse[15]);
    ExpectVector(Variable("EyePosition").GetVector(), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(AutoVariableTest, LightValuesFollowTheScenesLightList)
{
    ASSERT_EQ(1, material->GetPassCount());
    CResourceManager* cache = CResourceManager::Instance();
    cache->SetActiveLightManager(manager);
    // The first light has smoothness 0 to reach the division by zero. The other two are ordinary
    // lights, with range 10 and smoothness 5.
    lights.lights = {SceneLight(1.0f, 800.0f, 0.0f, 0.5f), SceneLight(2.0f, 10.0f, 5.0f, 0.5f),
            SceneLight(3.0f, 10.0f, 5.0f, 0.5f)};
    material->GetMaterialEffect().UpdateAutoVariables(0);

    // Range 800 and smoothness 0, by plain IEEE division.
    const float* parameters = Variable("ShaderLightParameters").GetVector();
    // The four values are -1 / range, -1 / smoothness, range / smoothness + 1, and the inverse of
    // the third. Range 800 gives -0.00125; smoothness 0 gives minus infinity, then plus infinity,
    // and the inverse of that is 0.
    EXPECT_FLOAT_EQ(-0.00125f, parameters[0]);
    EXPECT_TRUE(std::isinf(parameters[1]) && parameters[1] < 0);
    EXPECT_TRUE(std::isinf(parameters[2]) && parameters[2] > 0);
    EXPECT_EQ(0.0f, parameters[3]);
    // The argument picks the light for variables that hold a single vector. Index 1 is the second
    // light: -1 / 10, -1 / 5, 10 / 5 + 1 = 3 and 1 / 3.
    material->GetMaterialEffect().UpdateAutoVariables(1);
    ExpectVector(Variable("ShaderLightParameters").GetVector(), -0.1f, -0.2f, 3.0f, 1.0f / 3.0f);

    // Three positions, then the largest float in x, y and z.
    EffectVariable& positions = Variable("LightPosition");
    // The position array keeps its declared four elements even with three lights, and the spare
    // one gets the filler. The range values further down have no filler: their array is as long as
    // the light list, here three. GetVectorArray() returns plain floats, so element i starts at
    // float 4 * i.
    ASSERT_EQ(4u, positions.GetVectorArrayCount());
    for (int i = 0; i < 3; ++i) ExpectVector(positions.GetVectorArray() + 4 * i, i + 1.0f, 2.0f, 3.0f, 1.0f);
    ExpectVector(positions.GetVectorArray() + 12, FLT_MAX, FLT_MAX, FLT_MAX, 0.0f);
    ASSERT_EQ(3u, Variable("LightRangeValues").GetVectorArrayCount());
    ExpectVector(Variable("LightRangeValues").GetVectorArray(), 1.0f, 0.5f, 0.0f, 0.08f);

    // Six lights: four positions quietly, four range values with a message.
    for (int i = 3; i < 6; ++i) lights.lights.push_back(SceneLight(i + 1.0f, 10.0f, 5.0f, 0.5f));
    // The capture starts after the earlier updates, so the single line expected at the end can
    // come only from the update with six lights.
    LogCapture log;
    material->GetMaterialEffect().UpdateAutoVariables(0);
    EXPECT_EQ(4u, positions.GetVectorArrayCount());
    // The last slot, which held the FLT_MAX filler a moment ago, now holds the fourth light. Once
    // the lights fill the array, no filler ends the list.
    ExpectVector(positions.GetVectorArray() + 12, 4.0f, 2.0f, 3.0f, 1.0f);
    EXPECT_EQ(4u, Variable("LightRangeValues").GetVectorArrayCount());
    EXPECT_EQ(1u, log.Lines().size()) << log.Text();
}

// Per-light passes bind "LightPosition" twice: two positions for the light passes, eight for the ambient pass. Each
// binding keeps its own values, so the longer one growing its array leaves the shorter one's pointer alive.
TEST_F(AutoVariableTest, TwoBindingsOfOneLightArrayKeepTheirOwnValues)
{
    // The two patterns each declare "LightPosition" with a length of their own, so one material
    // ends up with two bindings of the same name. Looking the variable up by name can't tell them
    // apart, which is why this test walks the bindings instead of using Variable().
    Material* omni = Make(Record("Arrays", {}));
    omni->SetEffectPattern("ArrayLightsOmni");
    omni->SetAmbientEffectPattern("ArrayLightsAmbient");
    ASSERT_GT(omni->GetPassCount(), 0);
    ASSERT_TRUE(omni->GetMaterialEffect().IsOmniPass());
    CResourceManager::Instance()->SetActiveLightManager(manager);
    lights.lights = {SceneLight(1.0f, 10.0f, 5.0f, 0.5f), SceneLight(2.0f, 10.0f, 5.0f, 0.5f),
            SceneLight(3.0f, 10.0f, 5.0f, 0.5f)};
    // The first update sizes the arrays, the second runs over storage that already exists. Both
    // must leave each variable pointing at valid values.
    for (int update = 0; update < 2; ++update) {
        SCOPED_TRACE(update);
        omni->GetMaterialEffect().UpdateAutoVariables(0);
        std::vector<const EffectVariable*> positions;
        for (const AutoVariableBinding& binding : omni->GetMaterialEffect().GetAutoVariables()) {
            if (binding.variable->GetName() != "LightPosition") continue;
            positions.push_back(binding.variable.get());
            // The variable doesn't hold the array itself: its pointer leads into the arrayValues
            // of its binding. Whoever resizes that vector must hand the variable the new address.
            // The empty case is tested first because taking element 0 of an empty vector is
            // undefined.
            EXPECT_EQ(binding.arrayValues.empty() ? nullptr : &binding.arrayValues[0].x,
                    binding.variable->GetVectorArray());
        }
        ASSERT_EQ(2u, positions.size());
        EXPECT_NE(positions[0]->GetVectorArray(), positions[1]->GetVectorArray());
        ASSERT_EQ(2u, positions[0]->GetVectorArrayCount());
        ASSERT_EQ(8u, positions[1]->GetVectorArrayCount());
        for (int i = 0; i < 2; ++i) ExpectVector(positions[0]->GetVectorArray() + 4 * i, i + 1.0f, 2.0f, 3.0f, 1.0f);
        // Float 8 is where element 2 begins, the third light, which the two-element array has no
        // room for. Float 28 is where element 7 begins, the last of the eight, and it holds the
        // filler because there are only three lights.
        ExpectVector(positions[1]->GetVectorArray() + 8, 3.0f, 2.0f, 3.0f, 1.0f);
        ExpectVector(positions[1]->GetVectorArray() + 28, FLT_MAX, FLT_MAX, FLT_MAX, 0.0f);
    }
}

// A copy of a material binds its own technique's variables and lives on after its source is gone.
TEST_F(AutoVariableTest, ACopyBindsItsOwnTechniqueAndOutlivesItsSource)
{
    ASSERT_EQ(1, material->GetPassCount());
    std::unique_ptr<Material> copy(new Material(*material, "Copy"));
    ASSERT_TRUE(copy->GetMaterialEffect().GetAutoVariables().empty()) << "nothing points into the source's technique";
    // Destroys the source while the copy has not yet made its own technique. Everything from here
    // on has to work without it, and `material` is cleared as it would otherwise dangle.
    materials[0].reset();
    material = nullptr;
    ASSERT_EQ(1, copy->GetPassCount());
    Technique* own = copy->GetTechnique();
    ASSERT_NE(nullptr, own);
    ASSERT_FALSE(copy->GetMaterialEffect().GetAutoVariables().empty());
    // Compares addresses, not values: a binding that led to another technique's variable of the
    // same name would fail here.
    for (const AutoVariableBinding& binding : copy->GetMaterialEffect().GetAutoVariables())
        EXPECT_EQ(own->GetVariable(binding.variable->GetName()).get(), binding.variable.get())
                << binding.variable->GetName();
    // Nothing is expected afterwards. The update writes through each binding, so running to the
    // end is the check that none of them reaches into the destroyed source.
    copy->GetMaterialEffect().UpdateAutoVariables(0);
}

TEST_F(AutoVariableTest, TheNormalizationCubeMapHoldsUnitDirections)
{
    ASSERT_EQ(1, material->GetPassCount());
    IDirect3DCubeTexture9* cube = GetNormalizationCubeMap();
    ASSERT_NE(nullptr, cube);
    struct Case {
        D3DCUBEMAP_FACES face;
        UINT x, y;
        D3DCOLOR expected;
    };
    // Each direction component from -1 to 1 is stored as a byte from 0 to 255. At (128, 128) the
    // face's own axis gives 255, or 0 on a negative face, and the other two give 128. The corner
    // of the positive X face points along (1, 1, 1); normalized, each part is 0.577, and (0.577 *
    // 0.5 + 0.5) * 255 is about 201. Without normalization it would be 255.
    const Case cases[] = {{D3DCUBEMAP_FACE_POSITIVE_X, 128, 128, D3DCOLOR_XRGB(255, 128, 128)},
            {D3DCUBEMAP_FACE_POSITIVE_Y, 128, 128, D3DCOLOR_XRGB(128, 255, 128)},
            {D3DCUBEMAP_FACE_POSITIVE_Z, 128, 128, D3DCOLOR_XRGB(128, 128, 255)},
            {D3DCUBEMAP_FACE_NEGATIVE_Z, 128, 128, D3DCOLOR_XRGB(128, 128, 0)},
            {D3DCUBEMAP_FACE_POSITIVE_X, 0, 0, D3DCOLOR_XRGB(201, 201, 201)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, cube->LockRect(c.face, 0, &locked, nullptr, D3DLOCK_READONLY));
        // Pitch is the length of a row in bytes and may be more than the width times four, so the
        // row is found with a byte pointer and only then is x counted in DWORDs. The texel is
        // copied out before the unlock, after which the pointer is no longer valid.
        const DWORD texel = reinterpret_cast<const DWORD*>(
                static_cast<const BYTE*>(locked.pBits) + (size_t)c.y * locked.Pitch)[c.x];
        cube->UnlockRect(c.face, 0);
        // The top byte is masked off, so only red, green and blue are compared.
        EXPECT_EQ(c.expected & 0xFFFFFF, texel & 0xFFFFFF);
    }
}

namespace {

// Neither symmetric nor orthogonal, so a transposed, inverted or reordered product gives other numbers.
D3DXMATRIX Skewed(float angle, float x, float y, float z, float sx, float sy, float sz)
{
    D3DXMATRIX rotation, translation, scale;
    D3DXMatrixRotationYawPitchRoll(&rotation, angle, 0.5f * angle, 0.25f * angle);
    D3DXMatrixTranslation(&translation, x, y, z);
    D3DXMatrixScaling(&scale, sx, sy, sz);
    // D3DX uses row vectors, so the leftmost matrix applies first: scale, then rotate, then
    // translate.
    return scale * rotation * translation;
}

D3DXMATRIX Transposed(const D3DXMATRIX& m)
{
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    return t;
}

// The determinant isn't asked for. D3DXMatrixInverse fails on a singular matrix, and that failure
// isn't checked here, so pass only invertible matrices; with Skewed() this means no scale of zero.
D3DXMATRIX Inverted(const D3DXMATRIX& m)
{
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &m);
    return inverse;
}

D3DCOLORVALUE Colour(float r, float g, float b, float a)
{
    return D3DCOLORVALUE {r, g, b, a};
}

class AutoVariableValueTest : public AutoVariableTest {
protected:
    // Makes a further material and redirects Variable() to it. The one from SetUp() stays with the
    // fixture. The pass count is checked with EXPECT because ASSERT can't be used in a function
    // that returns a value, so a failure is reported and the test runs on.
    Material* Chosen(const char* pattern)
    {
        Material* made = Make(Record(pattern, {}));
        made->SetEffectPattern(pattern);
        EXPECT_EQ(1, made->GetPassCount()) << pattern;
        // Variable() reads this one's technique from now on.
        material = made;
        return made;
    }
    // The device material the light values read.
    void SetDeviceMaterial()
    {
        D3DMATERIAL9 colours = {};
        colours.Diffuse = Colour(0.5f, 0.25f, 1.0f, 0.75f);
        colours.Ambient = Colour(0.5f, 1.0f, 0.25f, 1.0f);
        colours.Specular = Colour(1.0f, 0.5f, 0.5f, 0.5f);
        m_pDevice->SetMaterial(&colours);
    }
};

} // namespace

// Each automatic name against the value it must carry, with transforms that tell every matrix from its transpose.
TEST_F(AutoVariableValueTest, EveryIdInItsSingleFormCarriesItsValue)
{
    Material* all = Chosen("TestAutoAll");
    CResourceManager* cache = CResourceManager::Instance();
    // The uneven scale (1, 2, 0.5) makes the inverse of the world matrix differ from its transpose
    // even in the rotation part, which a pure rotation would not.
    const D3DXMATRIX world = Skewed(0.7f, 1.0f, 2.0f, 3.0f, 1.0f, 2.0f, 0.5f);
    const D3DXMATRIX view = Skewed(-0.4f, 5.0f, -6.0f, 7.0f, 1.0f, 1.0f, 1.0f);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.5f, 1.0f, 100.0f);
    cache->SetTransform(D3DTS_WORLD, &world);
    cache->SetTransform(D3DTS_VIEW, &view);
    cache->SetTransform(D3DTS_PROJECTION, &projection);
    cache->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_ARGB(51, 255, 102, 0));
    cache->SetRenderState(D3DRS_FOGDENSITY, Bits(0.011f));
    cache->SetRenderState(D3DRS_FOGSTART, Bits(20.0f));
    cache->SetRenderState(D3DRS_FOGEND, Bits(70.0f));
    cache->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(255, 51, 102, 204));
    cache->SetRenderState(D3DRS_DEPTHBIAS, Bits(0.002f));
    const float plane[4] = {0.0f, 0.6f, 0.8f, -2.0f};
    m_pDevice->SetClipPlane(0, plane);
    cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    lights.hasCamera = true;
    lights.eye = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    SetDeviceMaterial();
    D3DLIGHT9 light = PointLight(0.5f, 1.0f, 0.25f, D3DXVECTOR3(7.0f, 8.0f, 9.0f));
    light.Ambient = Colour(0.2f, 0.4f, 0.6f, 1.0f);
    light.Specular = Colour(0.5f, 0.25f, 1.0f, 1.0f);
    light.Attenuation1 = 0.5f;
    light.Attenuation2 = 0.25f;
    cache->SetLight(5, &light);
    cache->LightEnable(5, TRUE);
    // The light list of the scene: its second light is the pass's.
    cache->SetActiveLightManager(manager);
    lights.lights = {SceneLight(1.0f, 50.0f, 10.0f, 0.5f), SceneLight(2.0f, 40.0f, 8.0f, 0.5f)};
    lights.lights[1].light.Direction = D3DXVECTOR3(0.0f, -0.6f, 0.8f);
    MaterialEffect& effect = all->GetMaterialEffect();
    // The clock is stopped before its time is set. If it ran on, "Time" would have moved past 2.5
    // by the time of the update.
    effect.GetTimer()->SetSpeed(0.0f);
    effect.GetTimer()->SetTime(2.5f);
    effect.UpdateAutoVariables(1);

    // The matrices are expected transposed. For an inverse transpose the two transpositions cancel
    // out, so those rows expect the plain inverse.
    const struct {
        const char* name;
        D3DXMATRIX value;
    } matrices[] = {
            {"WorldViewProjectionMatrix", Transposed(world * view * projection)},
            {"ViewProjectionMatrix", Transposed(view * projection)},
            {"WorldViewMatrix", Transposed(world * view)},
            {"WorldMatrix", Transposed(world)},
            {"InverseWorldMatrix", Transposed(Inverted(world))},
            {"InverseTransposeWorldMatrix", Inverted(world)},
            {"InverseTransposeWorldViewMatrix", Inverted(world * view)},
            {"InverseTransposeViewMatrix", Inverted(view)},
            {"ProjectionMatrix", Transposed(projection)},
            {"ViewMatrix", Transposed(view)},
    };
    for (const auto& m : matrices) {
        SCOPED_TRACE(m.name);
        const float* actual = Variable(m.name).GetMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m.value[i], actual[i], 1e-4f * (1.0f + std::fabs(m.value[i]))) << "element " << i;
    }

    const float ambientR = 0.2f, ambientG = 0.4f, ambientB = 0.8f; // D3DRS_AMBIENT as a colour
    // The light rows have two sources: device light 5 for position, attenuation and colours, and
    // the scene's second light for range, direction and shader parameters. Ambient is material *
    // (D3DRS_AMBIENT + light), for red 0.5 * (0.2 + 0.2) = 0.2. Specular has an extra factor of
    // 3.3 in this single form: 3.3 * 0.5 * 1 = 1.65 for red. Range 40 with smoothness 8 gives the
    // ratio 40 / 8 + 1 = 6.
    const struct {
        const char* name;
        float x, y, z, w;
    } vectors[] = {
            {"EyePosition", 4.0f, 5.0f, 6.0f, 0.0f},
            {"MaterialDiffuse", 0.5f, 0.25f, 1.0f, 0.75f},
            {"FogColor", 1.0f, 0.4f, 0.0f, 0.2f},
            {"FogDensity", 0.011f, 0.011f, 0.011f, 0.011f},
            {"FogLinearParameters", 0.02f, 70.0f, 0.0f, 0.0f},
            {"AmbientColor", ambientR, ambientG, ambientB, 1.0f},
            {"Time", 2.5f, 2.5f, 2.5f, 2.5f},
            {"DepthBias", 0.002f, 0.0f, 0.0f, 0.0f},
            {"ClipPlane", 0.0f, 0.6f, 0.8f, -2.0f},
            // The first enabled device light.
            {"LightPosition", 7.0f, 8.0f, 9.0f, 0.0f},
            {"LightRangeValues", 1.0f, 0.5f, 0.25f, 0.08f},
            {"LightMaterialAmbient", 0.5f * (ambientR + 0.2f), 1.0f * (ambientG + 0.4f), 0.25f * (ambientB + 0.6f),
                    0.0f},
            {"LightMaterialDiffuse", 0.5f * 0.5f, 0.25f * 1.0f, 1.0f * 0.25f, 1.0f},
            {"LightMaterialSpecular", 3.3f * 0.5f, 3.3f * 0.5f * 0.25f, 3.3f * 0.5f, 3.3f * 0.5f},
            // The scene's light at the pass's index.
            {"LightRange", 40.0f, 40.0f, 40.0f, 40.0f},
            {"LightDirection", 0.0f, -0.6f, 0.8f, 0.0f},
            {"ShaderLightParameters", -1.0f / 40.0f, -1.0f / 8.0f, 6.0f, 1.0f / 6.0f},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.name);
        ExpectVector(Variable(v.name).GetVector(), v.x, v.y, v.z, v.w);
    }

    const struct {
        const char* name;
        DWORD value;
    } numbers[] = {
            {"TextureFactor", 0xFF000000u},
            {"Ambient", D3DCOLOR_ARGB(255, 51, 102, 204)},
            {"EnvironmentType", 2},
            {"SpecularType", 2},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.value, Variable(n.name).GetDWORD());
    }
    EXPECT_EQ(GetNormalizationCubeMap(), Variable("NormalizationCubeMap").GetTexture());

    // Without clip plane 0 the plane is the neutral one; per-light passes leave the device light's values alone.
    cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 2);
    // D3DRS_CLIPPLANEENABLE is a bit mask, so the 2 set above enables plane 1 alone. Plane 0 keeps
    // its coefficients on the device, but they must no longer show up. The light is moved after
    // the switch to per-light passes, so finding the old (7, 8, 9) proves that the update left the
    // variable alone.
    effect.EnableOmniPass();
    light.Position = D3DXVECTOR3(-1.0f, -1.0f, -1.0f);
    cache->SetLight(5, &light);
    effect.UpdateAutoVariables(1);
    ExpectVector(Variable("ClipPlane").GetVector(), 0.0f, 0.0f, 0.0f, 1.0f);
    ExpectVector(Variable("LightPosition").GetVector(), 7.0f, 8.0f, 9.0f, 0.0f);
    cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

// The alpha byte of the texture factor comes from the first enabled of the Diffuse and Projection maps, else from
// the DiffuseAlpha map whether or not it is enabled; a cube in the Environment or Specular map makes its type 3.
TEST_F(AutoVariableValueTest, TheTextureFactorAndMapTypesFollowTheEnabledMaps)
{
    Material* all = Chosen("TestAutoAll");
    MaterialEffect& effect = all->GetMaterialEffect();
    // Three different alphas, so the top byte of the factor names the map it came from.
    effect.GetDiffuseMap()->SetAlpha(0x11);
    effect.GetProjectionMap()->SetAlpha(0x22);
    effect.GetDiffuseAlphaMap()->SetAlpha(0x33);
    IDirect3DCubeTexture9* cube = nullptr;
    // The cube's texels are never filled, because only the presence of a cube texture decides the
    // type.
    ASSERT_EQ(D3D_OK, m_pDevice->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr));
    const struct {
        const char* name;
        bool diffuse, projection, diffuseAlpha;
        IDirect3DCubeTexture9 *environment, *specular;
        DWORD factor, environmentType, specularType;
    } cases[] = {
            {"all three maps", true, true, true, nullptr, nullptr, 0x11000000u, 2, 2},
            {"projection and diffuse-alpha", false, true, true, cube, nullptr, 0x22000000u, 3, 2},
            {"diffuse-alpha alone", false, false, true, nullptr, cube, 0x33000000u, 2, 3},
            {"no map", false, false, false, cube, cube, 0x33000000u, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sets all three switches and both textures, so nothing carries over from the row
        // before.
        effect.SetMapEnabled(Map::Diffuse, c.diffuse);
        effect.SetMapEnabled(Map::Projection, c.projection);
        effect.SetMapEnabled(Map::DiffuseAlpha, c.diffuseAlpha);
        effect.GetEnvironmentMap()->SetCubeTexture(c.environment);
        effect.GetSpecularMap()->SetCubeTexture(c.specular);
        effect.UpdateAutoVariables(0);
        EXPECT_EQ(c.factor, Variable("TextureFactor").GetDWORD());
        EXPECT_EQ(c.environmentType, Variable("EnvironmentType").GetDWORD());
        EXPECT_EQ(c.specularType, Variable("SpecularType").GetDWORD());
    }
    // The maps let go of the cube before the test releases its own reference, so neither is left
    // with a pointer to a texture that may be gone.
    effect.GetEnvironmentMap()->SetCubeTexture(nullptr);
    effect.GetSpecularMap()->SetCubeTexture(nullptr);
    cube->Release();
}

// The array forms over the scene's light list: each id's length (the variable's three elements, the light count or
// the smaller of the two), its element per light and what follows the last light.
TEST_F(AutoVariableValueTest, EveryLightArrayHasItsLengthElementsAndFill)
{
    Material* arrays = Chosen("TestAutoArrays");
    CResourceManager* cache = CResourceManager::Instance();
    cache->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(255, 51, 102, 204));
    SetDeviceMaterial();
    cache->SetActiveLightManager(manager);
    // A different component depends on x in each property: red in ambient, green in diffuse, alpha
    // in specular, x in direction. An element taken from the wrong light therefore gives a wrong
    // number.
    auto Light = [](float x, float range, float smooth) {
        SceneLightValues values = SceneLight(x, range, smooth, 0.5f);
        values.light.Attenuation2 = 0.25f;
        values.light.Ambient = Colour(0.2f * x, 0.4f, 0.6f, 1.0f);
        values.light.Diffuse = Colour(0.5f, 0.25f * x, 1.0f, 1.0f);
        values.light.Specular = Colour(0.5f, 0.25f, 1.0f, x);
        values.light.Direction = D3DXVECTOR3(x, -0.6f, 0.8f);
        return values;
    };
    using Element = D3DXVECTOR4 (*)(const SceneLightValues&);
    // `none` marks the rows whose array is never longer than the light list, so their filler isn't
    // read. If one did grow past the lights, -1 in every component would make the comparison fail.
    const D3DXVECTOR4 none(-1.0f, -1.0f, -1.0f, -1.0f), zero(0.0f, 0.0f, 0.0f, 0.0f);
    const struct {
        const char* name;
        // Lengths with two lights and with four.
        unsigned withTwo, withFour;
        // A plain function pointer, which the lambdas convert to because they capture nothing.
        // They can't see local variables, so the material and ambient numbers are written out in
        // each of them.
        Element element;
        D3DXVECTOR4 after;
    } cases[] = {
            {"LightPosition", 3, 3, [](const SceneLightValues& v) { return v.worldPosition; },
                    D3DXVECTOR4(FLT_MAX, FLT_MAX, FLT_MAX, 0.0f)},
            {"LightRangeValues", 2, 3, [](const SceneLightValues&) { return D3DXVECTOR4(1.0f, 0.5f, 0.25f, 0.08f); },
                    none},
            {"LightMaterialAmbient", 2, 3,
                    [](const SceneLightValues& v) {
                        return D3DXVECTOR4(0.5f * (v.light.Ambient.r + 0.2f), 1.0f * (v.light.Ambient.g + 0.4f),
                                0.25f * (v.light.Ambient.b + 0.8f), 0.0f);
                    },
                    none},
            {"LightMaterialDiffuse", 3, 3,
                    [](const SceneLightValues& v) {
                        return D3DXVECTOR4(
                                0.5f * v.light.Diffuse.r, 0.25f * v.light.Diffuse.g, v.light.Diffuse.b, 1.0f);
                    },
                    zero},
            {"LightMaterialSpecular", 2, 3,
                    [](const SceneLightValues& v) {
                        // The array form has no factor of 3.3, unlike the single
                        // "LightMaterialSpecular".
                        return D3DXVECTOR4(v.light.Specular.r, 0.5f * v.light.Specular.g, 0.5f * v.light.Specular.b,
                                0.5f * v.light.Specular.a);
                    },
                    none},
            {"LightRange", 3, 3,
                    [](const SceneLightValues& v) {
                        // In the array form w is 0, while the single "LightRange" repeats the
                        // range in all four components.
                        return D3DXVECTOR4(v.shaderRange, v.shaderRange, v.shaderRange, 0.0f);
                    },
                    zero},
            {"LightDirection", 3, 3,
                    [](const SceneLightValues& v) {
                        return D3DXVECTOR4(v.light.Direction.x, v.light.Direction.y, v.light.Direction.z, 0.0f);
                    },
                    zero},
            {"ShaderLightParameters", 2, 3,
                    [](const SceneLightValues& v) {
                        // For the first light, range 10 and smoothness 4 give 10 / 4 + 1 = 3.5, so
                        // the vector is (-0.1, -0.25, 3.5, 0.2857).
                        const float ratio = v.shaderRange / v.shaderAttenuationSmooth + 1.0f;
                        return D3DXVECTOR4(
                                -1.0f / v.shaderRange, -1.0f / v.shaderAttenuationSmooth, ratio, 1.0f / ratio);
                    },
                    none},
    };
    // Two lights leave the three declared elements partly unused, which shows the filler or the
    // shorter length. Four lights exceed them, so the fourth is dropped from each array.
    for (int count : {2, 4}) {
        lights.lights.clear();
        for (int i = 0; i < count; ++i) lights.lights.push_back(Light(float(i + 1), 10.0f * float(i + 1), 4.0f));
        LogCapture log;
        arrays->GetMaterialEffect().UpdateAutoVariables(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " with " << count << " lights");
            const EffectVariable& variable = Variable(c.name);
            const unsigned length = count == 2 ? c.withTwo : c.withFour;
            // The length has to be right before the elements are read, since the loop below would
            // otherwise run past the end of the array. ASSERT ends the whole test here, not just
            // this row.
            ASSERT_EQ(length, variable.GetVectorArrayCount());
            for (unsigned i = 0; i < length; ++i) {
                const D3DXVECTOR4 expected = int(i) < count ? c.element(lights.lights[i]) : c.after;
                ExpectVector(variable.GetVectorArray() + 4 * i, expected.x, expected.y, expected.z, expected.w);
            }
        }
        // Four lights overflow the three elements of the two lists as long as the light list.
        EXPECT_EQ(count == 4 ? 2u : 0u, log.Lines().size()) << log.Text();
    }
}

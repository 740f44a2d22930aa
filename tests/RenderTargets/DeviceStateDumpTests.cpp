// The device-state dump: value texts, the files written for a drawn frame,
// texture levels and cube faces, and folder names that stay where they belong.
#include <gtest/gtest.h>

#include "Graphics/DeviceStateDump.h"
#include "Graphics/ResourceManager.h"
#include "Utils/SafeFileName.h"
#include "RealDevice.h"
#include "ScratchFolder.h"

#include <windows.h>

using TestSupport::RealDeviceTest;
using TestSupport::ScratchFolder;

namespace {

// True for folders as well as files; a path whose attributes cannot be read counts as absent.
bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(DeviceStateTexts, ValuesReadAsTheStateMeansThem)
{
    struct Case {
        std::string got, want;
    };
    // Two kinds of unknown are told apart. A state the dump does not know gives "Undefined: " and
    // its number for both name and value, while a known state with an unknown value gives an empty
    // text. Values are matched whole, not bit by bit, so D3DTA_TEXTURE with the complement flag
    // has no text. 0x3F800000 is the bit pattern of 1.0f.
    const Case cases[] = {
            {DumpRenderStateName(D3DRS_SRCBLEND) + " = " + DumpRenderStateValue(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                    "SrcBlend = SrcAlpha"},
            {DumpRenderStateName(D3DRS_CULLMODE) + " = " + DumpRenderStateValue(D3DRS_CULLMODE, D3DCULL_CCW),
                    "CullMode = Back"},
            {DumpRenderStateValue(D3DRS_FOGSTART, 0x3F800000), "1.000000"},
            {DumpRenderStateValue(D3DRS_AMBIENT, 0xFF202020), "0xff202020"},
            {DumpRenderStateValue(D3DRS_ZENABLE, 2), "True"},
            {DumpRenderStateValue(D3DRS_ZFUNC, 99), ""},
            {DumpRenderStateName(D3DRS_MULTISAMPLEMASK), "MustisampleMask"},
            {DumpRenderStateName(D3DRS_DEPTHBIAS), "DepthBias"},
            {DumpRenderStateName(D3DRS_SLOPESCALEDEPTHBIAS), "Undefined: 175"},
            {DumpRenderStateValue(D3DRS_SLOPESCALEDEPTHBIAS, 0), "Undefined: 175"},
            {DumpTextureStageStateValue(D3DTSS_COLORARG1, D3DTA_TEXTURE), "Texture"},
            {DumpTextureStageStateValue(D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT), ""},
            {DumpTextureStageStateValue(D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR), "ModulateAlpha_AddColor"},
            {DumpTextureStageStateValue(D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED), "Projected"},
            {DumpTextureStageStateName(D3DTSS_TEXCOORDINDEX), "TexcoordIndex"},
            {DumpTextureStageStateName(D3DTSS_CONSTANT), "Undefined: 32"},
            {DumpSamplerStateName(D3DSAMP_MIPFILTER) + " = " + DumpSamplerStateValue(D3DSAMP_MIPFILTER, 2),
                    "MipFilter = Linear"},
            {DumpTransformName(D3DTS_TEXTURE3), "Texture3"},
            {DumpTransformName(D3DTS_WORLD), "World"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(c.got, c.want);
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // 42 characters cover the first row (four numbers of 8 and three separators of 2 make 38), the
    // line break and the first three characters of the second row.
    EXPECT_EQ(DumpMatrixText(identity).substr(0, 42), "1.000000, 0.000000, 0.000000, 0.000000\n0.0");
}

TEST(DeviceStateTexts, FolderNamesStayInTheirFolder)
{
    struct Case {
        const char* object;
        const char* want;
    };
    // Characters are replaced one for one: the six in "..\..\" become six underscores, while the
    // single dot in "Pine.1" stays. An empty name becomes one underscore, which together with the
    // suffix's own gives two.
    const Case cases[] = {
            {"bb_Sun01", "bb_Sun01_Mesh00_Pass01"},
            {"..\\..\\Windows", "______Windows_Mesh00_Pass01"},
            {"C:/Temp/x", "C__Temp_x_Mesh00_Pass01"},
            {"Pine.1", "Pine.1_Mesh00_Pass01"},
            {"", "__Mesh00_Pass01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(DumpFolderName(c.object, 0, 1), c.want);
    }
    // A name longer than any folder can take is cut, never dropped (an empty name would be the drive's root).
    const std::string longName(5000, 'a');
    // The cut applies to the object name before the suffix is added, so mesh and pass numbers
    // survive and long names still get a folder per pass.
    EXPECT_EQ(DumpFolderName(longName, 2, 3), std::string(kMaxSafeFileNameLength, 'a') + "_Mesh02_Pass03");
}

class DeviceStateDumpTest : public RealDeviceTest {
protected:
    // The caller owns the returned reference and must release it. EXPECT is used because a fatal
    // ASSERT cannot stand in a function that returns a value.
    IDirect3DTexture9* MakeTexture(UINT levels)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(
                m_pDevice->CreateTexture(16, 16, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
        return texture;
    }
};

TEST_F(DeviceStateDumpTest, WritesItsFilesForADrawnFrame)
{
    ScratchFolder scratch("DeviceStateDump");
    CResourceManager* cache = CResourceManager::Instance();
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    cache->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    cache->SetTransform(D3DTS_WORLD, &identity);
    D3DMATERIAL9 material = {};
    material.Power = 8.0f;
    material.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    m_pDevice->SetMaterial(&material);

    // Three levels of a 16 x 16 texture are 16, 8 and 4 pixels wide and should give the files
    // numbered 0 to 2.
    IDirect3DTexture9* mipped = MakeTexture(3);
    IDirect3DTexture9* loose = MakeTexture(1);
    m_pDevice->SetTexture(0, mipped);
    m_pDevice->SetTexture(2, loose); // after an empty sampler: not looked at

    // The dump is taken between the draw and the end of the frame, while the state used for the
    // quad is still set.
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    device.DrawQuad({0, 0, 32, 32}, 0xFFFFFFFF);
    // The separator and colon are replaced, giving "___Obj_1_Mesh00_Pass01", so the folder lands
    // directly inside the scratch folder.
    const std::string name = DumpFolderName("..\\Obj:1", 0, 1);
    const std::string folder = scratch.Path() + name;
    DumpDeviceState(folder);
    DumpDeviceState(folder); // an existing folder is reused, its files replaced
    device.EndFrame();
    // The device holds its own reference to a bound texture, so both samplers are cleared before
    // the test releases its references.
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetTexture(2, nullptr);
    mipped->Release();
    loose->Release();

    const std::string states = scratch.Read(name + "\\RenderStates.txt");
    EXPECT_NE(states.find("SrcBlend = SrcAlpha\r\n"), std::string::npos);
    EXPECT_NE(states.find("CullMode = Back\r\n"), std::string::npos);
    EXPECT_NE(states.find("Ambient = 0xff202020\r\n"), std::string::npos);
    // Position 0 means the file begins with this entry; the checks against npos only ask that the
    // text occurs somewhere.
    EXPECT_EQ(states.find("ZEnable = "), 0u);
    EXPECT_NE(states.find("DepthBias = "), std::string::npos);

    const std::string stages = scratch.Read(name + "\\TextureStageStates.txt");
    EXPECT_EQ(stages.find("Stage: 0\r\n\tColorOp = "), 0u);
    EXPECT_NE(stages.find("\tColorArg1 = Texture\r\n"), std::string::npos);
    EXPECT_NE(stages.find("Stage: 7\r\n"), std::string::npos);

    const std::string matrices = scratch.Read(name + "\\Matrices.txt");
    // The file separates numbers with spaces and ends each row with one, unlike DumpMatrixText,
    // which uses commas.
    EXPECT_EQ(matrices.find("World:\r\n1.000000 0.000000 0.000000 0.000000 \r\n"), 0u);
    EXPECT_NE(matrices.find("Projections:\r\n"), std::string::npos);
    EXPECT_NE(matrices.find("Texture07:\r\n"), std::string::npos);

    const std::string materialText = scratch.Read(name + "\\Material.txt");
    EXPECT_NE(materialText.find("Diffuse: R:1.000000 G:0.500000 B:0.250000 A:1.000000\r\n"), std::string::npos);
    EXPECT_NE(materialText.find("Power: 8.000000\r\n"), std::string::npos);
    // Only the start is compared; the value after 0x is left open.
    EXPECT_EQ(scratch.Read(name + "\\Shaders.txt").find("VertexShader: 0x"), 0u);

    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(FileExists(folder + "\\Texture_0_" + std::to_string(level) + ".bmp"));
    }
    // Level 3 does not exist. Sampler 1 is empty, and the dump stops at the first empty sampler,
    // so the texture on sampler 2 gets no file.
    EXPECT_FALSE(FileExists(folder + "\\Texture_0_3.bmp"));
    EXPECT_FALSE(FileExists(folder + "\\Texture_2_0.bmp"));
}

TEST_F(DeviceStateDumpTest, CubeTexturesGiveOneFilePerFaceAndLevel)
{
    ScratchFolder scratch("DeviceStateDumpCube");
    IDirect3DCubeTexture9* cube = nullptr;
    // ASSERT stops the test here on failure, since the calls below would use a null cube.
    ASSERT_EQ(m_pDevice->CreateCubeTexture(8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
    m_pDevice->SetTexture(0, cube);
    const std::string folder = scratch.Path() + "cube";
    // WriteTextures is called directly, so the test makes the folder first; DumpDeviceState
    // creates its own when needed.
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteTextures(folder);
    m_pDevice->SetTexture(0, nullptr);
    cube->Release();

    // Six faces with two levels each make twelve files, named by face first and level second.
    for (const char* face : {"PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"})
        for (int level = 0; level < 2; ++level) {
            const std::string file = folder + "\\Texture_0_" + face + "_" + std::to_string(level) + ".bmp";
            SCOPED_TRACE(file);
            EXPECT_TRUE(FileExists(file));
        }
}

} // namespace

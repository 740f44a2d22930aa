#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Graphics/CachedText.h"
#include "Graphics/PackedFont.h"
#include "Graphics/SimpleMesh.h"
#include "Utils/Timer.h"

class CResourceManager;

// The process-wide debug overlay. Any part of the program queues coloured
// world lines, screen lines, triangles and texts for the current frame, draws
// a text at once, prints lines into a console area, keeps messages on screen
// for a while, and uses ready-made wireframe shapes. Render draws what was
// queued; Clear (at the start of every frame) forgets it.
//
// Colours are r, g, b, a floats from 0 to 1. Main thread only.
class CDebugInfo {
public:
    static const size_t FormatLimit = 2046; // characters Printf and AddTimedMessage keep

    // The process-wide overlay, made on first use; it lives until the process ends.
    static CDebugInfo* Instance();

    // Loads "SmallFont.fnt", else "NewFont.fnt", from the current folder.
    CDebugInfo();
    CDebugInfo(const CDebugInfo&) = delete;
    CDebugInfo& operator=(const CDebugInfo&) = delete;

    void Clear();

    // --- Queuing ----------------------------------------------------------
    void AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXCOLOR& color);
    void AddTriangle(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXCOLOR& color);
    void AddScreenLine(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const D3DXCOLOR& color);
    void AddText3D(const D3DXVECTOR3& position, const std::string& text, const D3DXCOLOR& color, float scale);
    void AddGraphValue(const std::string& name, float value);

    // --- Text ---------------------------------------------------------------
    // Queued for Render, or with immediate set drawn now on whatever target
    // and transforms are current.
    void AddText(unsigned x, unsigned y, const std::string& text, const D3DXCOLOR& color, bool immediate);
    void AddTextAligned(unsigned x, unsigned y, float alignX, float alignY, const std::string& text,
            const D3DXCOLOR& color, bool immediate);
    int GetTextWidth(const std::string& text) const;
    int GetLineHeight() const { return m_Font->GetLineHeight(); }

    // --- Console --------------------------------------------------------------
    void SetPrintArea(int x, int y, int lineHeight);
    void PrintLine(const std::string& text);
    void Printf(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
    void AddTimedMessage(float seconds, const char* format, ...) __attribute__((format(gnu_printf, 3, 4)));

    // --- Shapes -----------------------------------------------------------------
    void DrawDiamond(float size, const D3DXVECTOR3& centre, const D3DXCOLOR& color);
    void DrawBox(
            const D3DXVECTOR3& centre, const D3DXVECTOR3& size, const D3DXMATRIX& rotation, const D3DXCOLOR& color);
    // The twelve edges of a box whose corners come in FillBoxCorners' order: one face's four around, then the
    // opposite face's four in the same turn.
    void DrawBoxCorners(const D3DXVECTOR3 corners[8], const D3DXCOLOR& color);
    void DrawAxisBox(float width, float height, const D3DXVECTOR3& centre, float depth, const D3DXCOLOR& color);
    // The twelve edges of the axis-aligned cube of this edge length about the centre.
    void DrawCube(float edge, const D3DXVECTOR3& centre, const D3DXCOLOR& color);
    void DrawArrow(
            const D3DXVECTOR3& from, const D3DXVECTOR3& to, float headSize, float shaftWidth, const D3DXCOLOR& color);
    void DrawCircle(float radius, const D3DXVECTOR3& centre, const D3DXVECTOR3& normal, const D3DXCOLOR& color);
    void DrawSphere(float radius, const D3DXVECTOR3& centre, const D3DXCOLOR& color);
    void DrawGrid(float width, float height, const D3DXVECTOR3& centre, int columns, int rows, const D3DXCOLOR& color);
    void DrawCone(const D3DXVECTOR3& baseCentre, const D3DXVECTOR3& direction, float length, float radius,
            const D3DXCOLOR& color);
    void DrawCylinder(const D3DXVECTOR3& baseCentre, const D3DXVECTOR3& axis, float height, bool topSpokes,
            bool baseSpokes, const D3DXCOLOR& color, float radius, float startAngle);
    void DrawGraph(int x, int y, int width, int height, const std::string& name, float scale, const D3DXCOLOR& color,
            const D3DXCOLOR& frameColor);

    // --- Drawing ------------------------------------------------------------------
    void Render();
    void SetLineStates();
    void UpdateTimedMessages();
    void FlushText3D();

    // --- Inspection ---------------------------------------------------------------
    const SimpleLineMesh& GetLines() const { return m_Lines; }
    const SimpleScreenLineMesh& GetScreenLines() const { return m_ScreenLines; }
    const SimpleTriangleMesh& GetTriangles() const { return m_Triangles; }
    const CachedText& GetQueuedText() const { return m_QueuedText; }
    const CachedText& GetImmediateText() const { return m_ImmediateText; }
    const CachedText& GetWorldText() const { return m_WorldText; }
    const std::vector<std::string>& GetPrintedLines() const { return m_PrintedLines; }
    int GetCurrentY() const { return m_nCurrentY; }
    int GetWidestLine() const { return m_nWidestLine; }
    size_t GetTimedMessageCount() const { return m_TimedMessages.size(); }
    const PackedFont& GetFont() const { return *m_Font; }

private:
    struct WorldText {
        D3DXVECTOR3 position;
        std::string text;
        D3DXCOLOR color;
        float scale;
    };
    struct TimedMessage {
        float remaining;
        std::string text;
    };

    CResourceManager* m_pCache;
    IDirect3DDevice9* m_pDevice = nullptr;
    SimpleLineMesh m_Lines;
    SimpleScreenLineMesh m_ScreenLines;
    SimpleTriangleMesh m_Triangles;
    // Never null: empty when no font file is there; shared with the other users of its file.
    std::shared_ptr<PackedFont> m_Font;
    CachedText m_QueuedText;
    CachedText m_ImmediateText;
    CachedText m_WorldText;
    std::vector<WorldText> m_WorldTexts;
    std::map<std::string, std::vector<float>> m_Graphs;
    int m_nConsoleX = 0, m_nConsoleY = 0, m_nWidestLine = 0, m_nLineHeight = 0, m_nCurrentY = 0;
    std::vector<std::string> m_PrintedLines;
    std::list<TimedMessage> m_TimedMessages;
    CLocalTimer m_Timer;
};

// Adds the text line by line (split at every "\n") to the list, line k at
// (x, y + k x lineStep).
void AddTextLines(CachedText& list, const std::string& text, float x, float y, float lineStep, const float (&color)[4],
        float scale);

// The corners of the axis-aligned box from lo to hi: the four at lo.z (lo.x lo.y, hi.x lo.y, hi.x hi.y, lo.x hi.y),
// then the four above them at hi.z; the order DrawBoxCorners joins.
void FillBoxCorners(D3DXVECTOR3 corners[8], const D3DXVECTOR3& lo, const D3DXVECTOR3& hi);

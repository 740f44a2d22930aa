// The object-information view's selection: picking under a pixel, toggling
// the selection's visibility and the text printed about it.
#include "Scene/ObjectInformation.h"

#include "DrawingUtils/DebugInfo.h"
#include "Scene/Material/Material.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/ObjectInformationText.h"
#include "Utils/FormatString.h"

#include <algorithm>

// Turns pick messages into a selected object and reports on that selection. A pick tests the
// registered entries at a pixel, lets ChooseNextPick settle which hit wins, and hands the winner
// to Select, or to ForgetObject when it is already selected. m_nLastPick and m_LastPickPosition
// carry the click cycle from one pick to the next, while m_pSelected and m_pSelectedEntry are set
// and cleared together. PrintInformation sends the lines of GetInformationLines to the debug
// overlay and prints nothing without a selection.
void ObjectInformationView::Select(GeomObject* object)
{
    // Hiding comes before showing, so selecting the current object again leaves its debug drawing
    // on.
    if (m_pSelected) m_pSelected->HideAllDebugInfo();
    m_pSelected = object;
    // The same object through its picking base. Unregister runs from that base's destructor, when
    // the GeomObject part is already gone, so it compares this pointer and needs no cast.
    m_pSelectedEntry = object;
    if (object) object->ShowAllDebugInfo();
}

void ObjectInformationView::ForgetObject(const Object* object)
{
    if (!object || object != m_pSelected) return;
    m_pSelected->HideAllDebugInfo();
    m_pSelected = nullptr;
    m_pSelectedEntry = nullptr;
}

void ObjectInformationView::HandleMessage(int kind, int x, int y)
{
    if (kind == ToggleVisibility) {
        if (m_pSelected) m_pSelected->SetVisible(!m_pSelected->IsVisible(), true);
        return;
    }
    if (kind != Pick) return;

    // A different pixel starts a new cycle: with -1 no hit matches the last pick and the nearest
    // one wins.
    if (x != m_LastPickPosition[0] || y != m_LastPickPosition[1]) m_nLastPick = -1;
    std::vector<PickHit> hits;
    for (size_t i = 0; i < m_Registered.size(); ++i) {
        CObjectInformation* entry = m_Registered[i];
        // An entry that reports a hit but writes no distance stays at 0, and ChooseNextPick drops
        // it.
        float distance = 0.0f;
        if (entry->IsInformationEnabled() && entry->HitTest(uint32_t(x), uint32_t(y), &distance))
            hits.push_back(PickHit {distance, int(i)});
    }
    const int chosen = ChooseNextPick(hits, m_nLastPick);
    if (chosen < 0) return;
    m_nLastPick = chosen;
    // An entry that is no GeomObject casts to null, and the Select call below then clears the
    // selection.
    GeomObject* object = dynamic_cast<GeomObject*>(m_Registered[size_t(chosen)]);
    if (object && object == m_pSelected) {
        // Picking the selection again lets it go.
        ForgetObject(object);
        return;
    }
    Select(object);
    m_LastPickPosition[0] = x;
    m_LastPickPosition[1] = y;
}

std::vector<std::string> ObjectInformationView::GetInformationLines() const
{
    std::vector<std::string> lines;
    GeomObject* object = m_pSelected;
    if (!object) return lines;
    const D3DXVECTOR3 position = *object->GetPosition();
    lines.push_back(FormatString("Object: %s", object->GetName().c_str()));
    lines.push_back(FormatString("Position: %f, %f, %f", position.x, position.y, position.z));
    lines.push_back(FormatString("Animation time: %f", object->GetAnimationTimeMs()));
    if (m_pCamera) {
        const D3DXVECTOR3 offset = position - *m_pCamera->GetPosition();
        lines.push_back(FormatString("Distance from camera: %f", D3DXVec3Length(&offset)));
    }
    if (Object* parent = object->GetParent()) lines.push_back(FormatString("Parent: %s", parent->GetName().c_str()));
    lines.push_back(FormatString("Visible: %s", static_cast<Object*>(object)->IsVisible() ? "true" : "false"));

    for (unsigned i = 0; i < object->GetMeshCount(); ++i) {
        Mesh* mesh = object->GetMesh(i);
        if (!mesh) continue;
        Material* material = mesh->GetMaterial();
        // The bracket opened here is closed by the mesh's last line, so a mesh without metadata
        // still ends with a line holding only "]".
        std::string line = FormatString("Mesh %u: [faces: %u   vertices: %u", i, unsigned(mesh->GetTriangleCount()),
                unsigned(mesh->GetVertexCount()));
        if (material) {
            line += FormatString("   material: %s", material->GetName().c_str());
            line += "   maps: ";
            // Letters run together without a separator: slots 0 and 3 enabled give "DB".
            for (int type = 0; type < MaterialMapSlotCount; ++type)
                if (material->IsMapEnabled(type)) line += MapTypeLetters(type);
        }
        lines.push_back(line);
        if (material) lines.push_back(FormatString("   effect: %s", material->GetMaterialEffect().GetName().c_str()));
        lines.push_back("   format: "
                + VertexFormatText(mesh->GetFVF(), material && material->NeedsTangents(), mesh->IsBoneMode()) + "\n");
        if (material) {
            const D3DMATERIAL9& colors = material->GetColors();
            auto text = [](const D3DCOLORVALUE& c) { return FormatColor(c.r, c.g, c.b, c.a); };
            lines.push_back(FormatString("   material props: (D %s, A %s, S %s)", text(colors.Diffuse).c_str(),
                    text(colors.Ambient).c_str(), text(colors.Specular).c_str()));
        }
        std::string last;
        if (material && !material->GetMetadata().is_null() && !material->GetMetadata().empty())
            last = FormatString("   metadata: %s", material->GetMetadata().dump().c_str());
        lines.push_back(last + "]");
    }
    return lines;
}

void ObjectInformationView::PrintInformation()
{
    m_Text.Clear();
    if (!m_pSelected) return;
    CDebugInfo* overlay = CDebugInfo::Instance();
    // Names can contain percent signs, so each line is passed as an argument and not as the
    // format.
    for (const std::string& line : GetInformationLines()) overlay->Printf("%s", line.c_str());
}

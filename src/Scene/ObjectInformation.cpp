// The object-information view's life, its list of registered objects and its camera.
#include "Scene/ObjectInformation.h"

#include "Graphics/FontFiles.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Utils/StartupGlobals.h"

const char* const ObjectInformationView::FontFileName = "NewFont.fnt";

CObjectInformation::CObjectInformation()
{
    ObjectInformationView::GetInstance()->Register(this);
}

CObjectInformation::~CObjectInformation()
{
    if (ObjectInformationView* view = ObjectInformationView::PeekInstance()) view->Unregister(this);
}

namespace {

// Built after the core services' process-wide objects, so deleted before the log.
CStartupSingleton<ObjectInformationView> g_InformationViewSlot __attribute__((init_priority(kStartupOrderCore + 2)));

} // namespace

ObjectInformationView* ObjectInformationView::GetInstance()
{
    return g_InformationViewSlot.GetOrCreate([] { return new ObjectInformationView(); });
}

void ObjectInformationView::SetInstance(ObjectInformationView* view)
{
    if (view != PeekInstance()) g_InformationViewSlot.Set(view);
}

ObjectInformationView* ObjectInformationView::PeekInstance()
{
    return g_InformationViewSlot.Get();
}

ObjectInformationView::ObjectInformationView()
{
    D3DXMatrixIdentity(&m_CameraView);
    D3DXMatrixIdentity(&m_CameraProjection);
    ReloadFont();
}

void ObjectInformationView::ReloadFont()
{
    // A missing font is no error: nothing draws the view's own text.
    std::shared_ptr<PackedFont> font = SharedFontFile(FontFileName);
    m_Font = font ? font : std::make_shared<PackedFont>();
    m_Text.SetFont(m_Font.get());
}

void ObjectInformationView::Register(CObjectInformation* object)
{
    m_Registered.push_back(object);
}

void ObjectInformationView::Unregister(CObjectInformation* object)
{
    for (size_t i = 0; i < m_Registered.size(); ++i) {
        if (m_Registered[i] != object) continue;
        m_Registered.erase(m_Registered.begin() + i);
        // The pick cycle counts list places: later places move down by one.
        const int index = int(i);
        if (m_nLastPick == index)
            m_nLastPick = -1;
        else if (m_nLastPick > index)
            --m_nLastPick;
        break;
    }
    if (object == m_pSelectedEntry) {
        // The selection must not outlive its object.
        m_pSelected = nullptr;
        m_pSelectedEntry = nullptr;
    }
}

void ObjectInformationView::SetCamera(Camera* camera)
{
    m_pCamera = camera;
    if (!camera) return;
    m_CameraView = camera->GetViewMatrix();
    m_CameraProjection = camera->GetProjectionMatrix();
}

void ObjectInformationView::ForgetCamera(const Camera* camera)
{
    if (m_pCamera == camera) m_pCamera = nullptr;
}

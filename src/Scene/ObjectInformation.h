// The developer's object-information view: CObjectInformation is the picking
// interface every geometry object implements, and the process-wide
// ObjectInformationView lists the live ones, picks one under a pixel (repeated
// clicks cycle from near to far), keeps the selection with its debug drawing
// switched on and prints a text about it to the debug overlay.
#pragma once

#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Graphics/CachedText.h"
#include "Graphics/PackedFont.h"

class Camera;
class GeomObject;
class Object;

class CObjectInformation {
public:
    // Registers the object with the view (created on first use).
    CObjectInformation();
    CObjectInformation(const CObjectInformation&) = delete;
    CObjectInformation& operator=(const CObjectInformation&) = delete;
    // Unregisters it; a selection of it is dropped.
    virtual ~CObjectInformation();

    virtual const std::string& GetName() const = 0;
    virtual uint32_t GetVertexCount() const = 0;
    virtual uint32_t GetFaceCount() const = 0;
    virtual const D3DXVECTOR3* GetPosition() const = 0;
    // True when the pixel hits the object; the distance along the picking ray.
    virtual bool HitTest(uint32_t x, uint32_t y, float* distance) = 0;
    virtual bool IsVisible() const = 0;

    bool IsInformationEnabled() const { return m_bEnabled; }
    void SetInformationEnabled(bool enabled) { m_bEnabled = enabled; }

private:
    bool m_bEnabled = true; // takes part in picking
};

class ObjectInformationView {
public:
    // Message kinds of HandleMessage.
    enum { Pick = 0, ToggleVisibility = 1 };

    static const char* const FontFileName;

    // The view, created on first use (the font loaded, nothing selected).
    static ObjectInformationView* GetInstance();
    // Replaces the view, deleting the previous one.
    static void SetInstance(ObjectInformationView* view);
    static ObjectInformationView* PeekInstance();

    ObjectInformationView();
    ObjectInformationView(const ObjectInformationView&) = delete;
    ObjectInformationView& operator=(const ObjectInformationView&) = delete;

    void Register(CObjectInformation* object);
    // Erases the first occurrence; the selection and the pick cycle forget it.
    void Unregister(CObjectInformation* object);
    const std::vector<CObjectInformation*>& GetRegistered() const { return m_Registered; }

    void ReloadFont();
    // The camera of the distance line; its view and projection are copied.
    void SetCamera(Camera* camera);
    Camera* GetCamera() const { return m_pCamera; }
    // A camera being deleted is no longer the view's camera.
    void ForgetCamera(const Camera* camera);

    GeomObject* GetSelected() const { return m_pSelected; }
    // Drops the selection when it is this object (which leaves its scene).
    void ForgetObject(const Object* object);
    // Clears the previous selection's debug drawing and switches on the new one's; null selects nothing.
    void Select(GeomObject* object);
    // Pick at the pixel, or toggle the selection's visibility; other kinds do nothing.
    void HandleMessage(int kind, int x, int y);
    int GetLastPickIndex() const { return m_nLastPick; }
    // The selection's text, line by line, to the debug overlay.
    void PrintInformation();
    // The lines PrintInformation prints (empty without a selection).
    std::vector<std::string> GetInformationLines() const;

private:
    // Never null: empty without the file; shared with the other users of its file.
    std::shared_ptr<PackedFont> m_Font = std::make_shared<PackedFont>();
    CachedText m_Text;
    Camera* m_pCamera = nullptr;
    std::vector<CObjectInformation*> m_Registered;
    int32_t m_nLastPick = -1;
    D3DXMATRIX m_CameraView;
    D3DXMATRIX m_CameraProjection;
    int32_t m_LastPickPosition[2] = {0, 0};
    GeomObject* m_pSelected = nullptr;
    // The registered entry of the selection, so that its removal drops it.
    CObjectInformation* m_pSelectedEntry = nullptr;
};

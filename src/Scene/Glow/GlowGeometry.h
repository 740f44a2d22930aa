#pragma once

// What the glow pass needs of a scene object: its visibility, its meshes drawn
// with their own materials or into depth only, and the screen rectangle it
// covers. The scene model's geometry objects implement it.

#include <windows.h>
#include <d3d9.h>

class Material;

class GlowGeometry {
public:
    virtual ~GlowGeometry() = default;

    // The object's own visible flag.
    virtual bool IsVisible() const = 0;
    // Sets the flag; recursive also sets it on the child geometry objects.
    virtual void SetVisible(bool visible, bool recursive) = 0;

    virtual unsigned GetMeshCount() const = 0;
    // Draws one mesh with its own material.
    virtual void RenderMesh(IDirect3DDevice9* device, unsigned mesh) = 0;
    // Draws one mesh for its depth only, with the glow's plain occluder
    // material, or its alpha-tested one filled with the mesh's alpha map so
    // the holes stay open; a skinned mesh keeps its own material. The glow has
    // switched colour writes off.
    virtual void RenderOccluderMesh(
            IDirect3DDevice9* device, unsigned mesh, Material* occluderMaterial, Material* alphaOccluderMaterial) = 0;

    // Lowers the minima and raises the maxima to the object's bounding box as
    // the active camera sees it, in pixels of the current viewport; an object
    // wholly out of view leaves them untouched.
    virtual void GetScreenExtent(float& minX, float& minY, float& maxX, float& maxY) const = 0;
};

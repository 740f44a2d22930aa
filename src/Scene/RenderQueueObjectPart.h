// A drawable part of a scene's render queue: parts are drawn once a frame in
// the order of their sort keys, then of their distances.
#pragma once

#include <cstdint>

// The queue reads the key and the distance through calls rather than data members of the part: each implementer
// keeps them where its drawing needs them (a geometry object's part per mesh, the leaves' object itself).
class RenderQueueObjectPart {
public:
    virtual ~RenderQueueObjectPart() = default;
    // Called once a frame before sorting; returns the key and updates the distance.
    virtual int32_t GetSortKey() = 0;
    virtual float GetDistance() const = 0;
    virtual void Render() = 0;
};

// A drawable that hands the render queue its parts: anything the queue sorts and draws beside the scene's own
// geometry objects (the swaying leaves draw themselves as one part).
#pragma once

#include "Scene/RenderQueueObjectPart.h"

class RenderQueueObject {
public:
    virtual ~RenderQueueObject() = default;
    virtual unsigned GetPartCount() const = 0;
    virtual RenderQueueObjectPart* GetPart(unsigned index) = 0;
};

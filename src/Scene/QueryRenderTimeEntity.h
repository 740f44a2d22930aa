// CQueryRenderTimeEntity: the render-time query a geometry object can carry.
// Entities live in one process-wide list, made on first use and kept to the
// end of the process, so the objects hold plain pointers that never dangle.
#pragma once

class CQueryRenderTimeEntity {
public:
    // A new entity held by the process-wide list.
    static CQueryRenderTimeEntity* Create();
    // How many entities the list holds.
    static unsigned GetCount();
};

// The process-wide list of render-time query entities.
#include "Scene/QueryRenderTimeEntity.h"

#include <memory>
#include <vector>

namespace {

// Never destroyed: objects deleted late in the process may still point at an entity.
std::vector<std::shared_ptr<CQueryRenderTimeEntity>>& Entities()
{
    static auto* entities = new std::vector<std::shared_ptr<CQueryRenderTimeEntity>>;
    return *entities;
}

} // namespace

CQueryRenderTimeEntity* CQueryRenderTimeEntity::Create()
{
    Entities().push_back(std::make_shared<CQueryRenderTimeEntity>());
    return Entities().back().get();
}

unsigned CQueryRenderTimeEntity::GetCount()
{
    return unsigned(Entities().size());
}

// Breadth-first listing of an object tree.
#include "Scene/ObjectTreeList.h"

#include "Scene/Object.h"

void CollectObjectTree(Object* pRoot, std::vector<Object*>& Objects)
{
    if (!pRoot) return;
    size_t next = Objects.size();
    Objects.push_back(pRoot);
    // The list itself is the queue: each listed object's children go to its end.
    while (next < Objects.size()) {
        const Object* pObject = Objects[next++];
        const std::vector<Object*>& children = pObject->GetChildren();
        Objects.insert(Objects.end(), children.begin(), children.end());
    }
}

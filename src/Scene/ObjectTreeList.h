// The whole of an object tree as one flat list, for walks that must not recurse
// (a scene's depth is the file's to choose).
#pragma once

#include <vector>

class Object;

// Appends the root and then all its descendants, breadth first.
void CollectObjectTree(Object* pRoot, std::vector<Object*>& Objects);

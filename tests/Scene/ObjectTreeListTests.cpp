// The flat breadth-first listing of an object tree.
#include "Scene/Object.h"
#include "Scene/ObjectTreeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a small tree by hand and compares the order of names after CollectObjectTree. Children
// are linked in the order they should be listed, and "deep" must come after b1 although its branch
// starts earlier. The list already holds an entry, which has to stay in front: the function
// appends and does not clear.
TEST(CollectObjectTree, ListsTheRootThenEachLevelInChildOrder)
{
    // root -> a, b; a -> a1, a2; b -> b1; a1 -> deep
    std::vector<std::unique_ptr<Object>> owned;
    auto make = [&owned](const char* name) {
        owned.emplace_back(new Object(std::string(name)));
        return owned.back().get();
    };
    Object* root = make("root");
    Object* a = make("a");
    Object* b = make("b");
    Object* a1 = make("a1");
    root->AddChild(a);
    root->AddChild(b);
    a->AddChild(a1);
    a->AddChild(make("a2"));
    b->AddChild(make("b1"));
    a1->AddChild(make("deep"));

    Object* other = make("already listed");
    std::vector<Object*> list = {other};
    CollectObjectTree(root, list);
    std::vector<std::string> names;
    for (const Object* object : list) names.push_back(object->GetName());
    EXPECT_EQ(names, (std::vector<std::string> {"already listed", "root", "a", "b", "a1", "a2", "b1", "deep"}));
}

} // namespace

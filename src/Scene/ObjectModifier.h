// The interface of a per-frame change to an object (its world matrix or its
// mesh), run by the object during its hierarchy walk. The modifiers themselves
// (noise, rotation, skeletal animation) come with the object-modifier work;
// the object tree needs only this much of them.
#pragma once

#include <string>

class Object;

class ObjectModifier {
public:
    virtual ~ObjectModifier() = default;
    virtual void Apply(Object* object) = 0;
    virtual const std::string& GetName() const = 0;
};

// The interface of a per-frame change to an object (its world matrix or its
// mesh), run by the object during its hierarchy walk; the noise, rotation and
// skeletal-animation modifiers implement it.
#pragma once

#include <string>

class Object;

class ObjectModifier {
public:
    virtual ~ObjectModifier() = default;
    virtual void Apply(Object* object) = 0;
    virtual const std::string& GetName() const = 0;
};

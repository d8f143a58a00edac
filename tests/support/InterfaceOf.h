#pragma once

#include <pluginterfaces/base/funknown.h>

/** Another interface of an object that whoever made it keeps alive: the reference that
    queryInterface takes is given back at once. Null when the object is null or lacks it. */
template <typename Interface> Interface* interfaceOf (Steinberg::FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != Steinberg::kResultOk)
        return nullptr;
    static_cast<Interface*> (result)->release();
    return static_cast<Interface*> (result);
}

// Ownership of GMime objects, and the one-time initialisation of the library.
#pragma once

#include <gmime/gmime.h>

#include <memory>

namespace messaging {

struct GObjectUnref {
    void operator()(void* object) const {
        if (object != nullptr) g_object_unref(object);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// g_mime_init once per process; safe from any thread.
void EnsureGMimeReady();

}  // namespace messaging

#pragma once
// The GLib family of the owners in base/handle.h; for the code that links GLib.
#include <glib-object.h>

#include "base/handle.h"

namespace tarvin {

template <class T>
using GObjectPtr = RefPtr<T, g_object_ref, g_object_unref>;
using VariantPtr = RefPtr<GVariant, g_variant_ref, g_variant_unref>;
using MainContextPtr = RefPtr<GMainContext, g_main_context_ref, g_main_context_unref>;
using SourcePtr = RefPtr<GSource, g_source_ref, g_source_unref>;
using ErrorPtr = UniqueHandle<GError*, g_error_free>;
using GCharPtr = UniqueHandle<char*, g_free>;

}  // namespace tarvin

#include "host/gtk/ui_thread.h"

#include <memory>

namespace tarvin::gtk {

void post_to_ui(std::function<void()> job) {
    // The main context owns the job until it has run; the destroy callback frees it.
    auto* boxed = std::make_unique<std::function<void()>>(std::move(job)).release();
    g_main_context_invoke_full(
        g_main_context_default(), G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tarvin::gtk

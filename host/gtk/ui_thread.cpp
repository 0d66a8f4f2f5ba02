#include "host/gtk/ui_thread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include <glib.h>

namespace tarvin::gtk {

namespace {

std::thread::id ui_thread;

std::mutex mutex;                      // guards the two below
bool closing = false;
std::unordered_set<GSource*> queued;   // idle sources of ours not yet run; each removes itself

struct Job {
    std::function<void()> work;
    GSource* source;
};

gboolean run_job(gpointer data) {
    static_cast<Job*>(data)->work();
    return G_SOURCE_REMOVE;
}

// Runs on the UI thread after the job ran, or when close_ui drops it unrun.
void free_job(gpointer data) {
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    std::lock_guard lock(mutex);
    queued.erase(job->source);
}

}  // namespace

void claim_ui_thread() { ui_thread = std::this_thread::get_id(); }

bool on_ui_thread() { return std::this_thread::get_id() == ui_thread; }

bool ui_closing() {
    std::lock_guard lock(mutex);
    return closing;
}

bool post_to_ui(std::function<void()>& work) {
    std::lock_guard lock(mutex);
    if (closing) return false;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_job, new Job{std::move(work), source}, free_job);
    queued.insert(source);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);  // the context holds it until it has run or is destroyed
    return true;
}

void close_ui() {
    std::unordered_set<GSource*> dropped;
    {
        std::lock_guard lock(mutex);
        closing = true;
        dropped = queued;
    }
    // Only this thread runs or destroys our sources, so each one listed is still alive here.
    for (GSource* source : dropped) g_source_destroy(source);
}

}  // namespace tarvin::gtk

/*
 * Starts the GTK application. It strips the --automation flag into Options, initialises GTK on the
 * remaining arguments and runs the app. On a relaunch request it replaces the process with its own
 * executable, started on the unchanged arguments.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "host/core/config.h"
#include "host/gtk/application.h"
#include "host/gtk/platform_choice.h"

int main(int argc, char** argv) {
    // Kept whole, flag included, for the relaunch.
    const std::vector<std::string> original(argv, argv + argc);
    tarvin::gtk::Options options;
    // Our own flags are taken out before GTK sees the arguments.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) {
            options.automation = true;
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    // The null end is added after the count is taken, so GTK gets an argv-style array whose count
    // leaves it out.
    args.push_back(nullptr);
    char** list = args.data();
    tarvin::gtk::prefer_xwayland_windows();
    if (!gtk_init_check(&count, &list)) {
        std::cerr << "Tarvin could not start: cannot open the display\n";
        return 1;
    }

    tarvin::gtk::Application app(tarvin::Config::from_build(), options);
    const int status = app.run(count, list);
    if (app.relaunch_requested()) {
        std::vector<char*> again;
        for (const auto& a : original) again.push_back(const_cast<char*>(a.c_str()));
        again.push_back(nullptr);
        // execv returns only on failure.
        execv("/proc/self/exe", again.data());
        std::cerr << "Tarvin could not restart: " << std::strerror(errno) << "\n";
        return 1;
    }
    // A worker may still wait for the finished event loop; end without joining it.
    std::fflush(nullptr);
    _exit(status);
}

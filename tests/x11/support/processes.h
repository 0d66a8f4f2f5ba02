#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarvin::x11test {

using namespace std::chrono_literals;

// Polls `ready` until it holds or the deadline passes; answers whether it held.
bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds within = 5s);

// Runs a program to its end; answers its exit status (-1 when it could not run).
int run(const std::vector<std::string>& argv);

// A program started in the background and ended (by its id) when this goes away.
class Child {
public:
    // With `pipes`, the child's standard input and output are pipes to this process.
    static std::unique_ptr<Child> start(const std::vector<std::string>& argv, bool pipes);
    ~Child();

    // Ends the child (its input closed, then SIGTERM) and waits for it; the pipes stay open.
    void stop();

    pid_t pid() const { return pid_; }
    int in() const { return in_; }
    int out() const { return out_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

// Both cores kept busy by spin loops while this lives, ended by their ids at the end.
class CoresBusy {
public:
    CoresBusy();

private:
    std::vector<std::unique_ptr<Child>> spinners_;
};

// The test fixture window (tests/x11/fixture): its state as the JSON lines it prints.
class FixtureWindow {
public:
    // Starts it and waits until it is mapped, laid out and (with `active`) active. `gtk_args`
    // follow the title (GTK's own options, such as "--class=XTerm").
    static std::unique_ptr<FixtureWindow> start(const std::string& title = "Tarvin Fixture", bool active = true,
                                                const std::vector<std::string>& gtk_args = {});
    ~FixtureWindow();

    pid_t pid() const { return child_->pid(); }
    // The last state it printed.
    nlohmann::json state();
    // Waits for a state that satisfies `pred`; the last state otherwise (and a test failure).
    nlohmann::json wait_for(const std::function<bool(const nlohmann::json&)>& pred, std::chrono::milliseconds within = 5s);
    void send(const std::string& command);

    // The centre of a widget of its "geom" record, in root coordinates.
    static std::pair<int, int> centre(const nlohmann::json& state, const char* widget);

private:
    explicit FixtureWindow(std::unique_ptr<Child> child);
    void read_lines();

    std::unique_ptr<Child> child_;
    std::mutex mutex_;
    nlohmann::json last_;
    std::jthread reader_;
};

}  // namespace tarvin::x11test

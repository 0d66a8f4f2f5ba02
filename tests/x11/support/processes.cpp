/*
 * Spawns and supervises helper processes for X11 tests: Child wraps posix_spawnp with optional
 * stdin/stdout pipes, run waits for a program synchronously, and FixtureWindow builds on Child,
 * reading the fixture's JSON state lines on a background thread while tests poll that state
 * through eventually and wait_for. A FixtureWindow must stop its child before joining the reader,
 * since the reader blocks until its pipe reaches end of file.
 */
#include "tests/x11/support/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Passed to posix_spawnp so children inherit this process's environment.
extern char** environ;

namespace tarvin::x11test {

bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        // ready is checked before the deadline, so even a zero `within` evaluates it once; polling
        // then repeats every 10 ms.
        if (ready()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

namespace {

// The pointers refer into argv's strings, so the result is only valid while argv lives; the
// trailing null terminates the list as exec expects.
std::vector<char*> c_args(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

CoresBusy::CoresBusy() {
    for (int i = 0; i < 2; ++i) spinners_.push_back(Child::start({"sh", "-c", "while :; do :; done"}, false));
}

int run(const std::vector<std::string>& argv) {
    auto args = c_args(argv);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal also reports -1, the same as a failed spawn or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<Child> Child::start(const std::vector<std::string>& argv, bool pipes) {
    auto child = std::unique_ptr<Child>(new Child());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
    if (pipes) {
        // O_CLOEXEC keeps the original pipe ends out of the child; only the dup2 copies on 0 and 1
        // survive exec, because dup2 clears the flag on the new descriptor.
        if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return nullptr;
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    }
    auto args = c_args(argv);
    const int rc = posix_spawnp(&child->pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipes) {
        // The child's ends are closed here so that the parent's read on out_ sees end of file once
        // the child exits.
        close(to_child[0]);
        close(from_child[1]);
        child->in_ = to_child[1];
        child->out_ = from_child[0];
    }
    if (rc != 0) child->pid_ = -1;
    return child->pid_ > 0 ? std::move(child) : nullptr;
}

void Child::stop() {
    // pid_ is reset below, so a second call, as the destructor makes after an explicit stop, does
    // nothing.
    if (pid_ <= 0) return;
    if (in_ >= 0) {
        close(in_);
        in_ = -1;
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

Child::~Child() {
    stop();
    if (out_ >= 0) close(out_);
}

FixtureWindow::FixtureWindow(std::unique_ptr<Child> child) : child_(std::move(child)) {
    reader_ = std::jthread([this] { read_lines(); });
}

std::unique_ptr<FixtureWindow> FixtureWindow::start(const std::string& title, bool active,
                                                    const std::vector<std::string>& gtk_args) {
    std::vector<std::string> argv = {X11_FIXTURE_PATH, title};
    argv.insert(argv.end(), gtk_args.begin(), gtk_args.end());
    auto child = Child::start(argv, true);
    if (!child) {
        ADD_FAILURE() << "the fixture window did not start";
        return nullptr;
    }
    auto w = std::unique_ptr<FixtureWindow>(new FixtureWindow(std::move(child)));
    // Ready means a non-null state whose "send" geometry has a positive width (index 2), and, when
    // `active` is set, an "active" flag that is true.
    w->wait_for([&](const nlohmann::json& s) { return (!active || s.value("active", false)) && s["geom"]["send"][2] > 0; }, 10s);
    return w;
}

FixtureWindow::~FixtureWindow() {
    // Stopping first lets the reader's read return 0 and the thread finish; joining first would
    // block forever.
    child_->stop();
    reader_.join();
}

void FixtureWindow::read_lines() {
    std::string buffer;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(child_->out(), chunk, sizeof chunk);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<std::size_t>(n));
        // The erase runs as the loop increment, so even a line skipped by continue is removed; an
        // incomplete last line stays in the buffer until its newline arrives.
        for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1)) {
            // Parsing without exceptions marks malformed lines as discarded instead of throwing on
            // the reader thread.
            auto parsed = nlohmann::json::parse(buffer.substr(0, nl), nullptr, false);
            if (parsed.is_discarded()) continue;
            std::lock_guard lock(mutex_);
            last_ = std::move(parsed);
        }
    }
}

nlohmann::json FixtureWindow::state() {
    std::lock_guard lock(mutex_);
    return last_;
}

nlohmann::json FixtureWindow::wait_for(const std::function<bool(const nlohmann::json&)>& pred,
                                       std::chrono::milliseconds within) {
    nlohmann::json s;
    const bool ok = eventually(
        [&] {
            s = state();
            // A null state means nothing has been printed yet, so pred is never called on it.
            return !s.is_null() && pred(s);
        },
        within);
    if (!ok) ADD_FAILURE() << "the fixture never reached the state; last: " << s.dump();
    return s;
}

void FixtureWindow::send(const std::string& command) {
    const std::string line = command + "\n";
    ASSERT_EQ(write(child_->in(), line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

std::pair<int, int> FixtureWindow::centre(const nlohmann::json& state, const char* widget) {
    const auto& g = state["geom"][widget];
    // Geometry is [x, y, width, height]; for [10, 20, 100, 50] the centre is (60, 45), with
    // integer halving.
    return {g[0].get<int>() + g[2].get<int>() / 2, g[1].get<int>() + g[3].get<int>() / 2};
}

}  // namespace tarvin::x11test

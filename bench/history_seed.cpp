// Fills a history file with the conversations of an old local-storage list read from stdin, the
// way the first start imports that list, in one transaction: bench/history.js makes its large
// history with it.
//   history_seed FILE < list.json
#include <chrono>
#include <iostream>

#include <nlohmann/json.hpp>

#include "host/core/history/page_history.h"
#include "host/core/history/sqlite_history.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: history_seed FILE < list.json\n";
        return 2;
    }
    const auto list = nlohmann::json::parse(std::cin, nullptr, false);
    if (list.is_discarded()) {
        std::cerr << "history_seed: the list is no JSON\n";
        return 1;
    }
    auto history = tarvin::SqliteHistory::open(argv[1]);
    if (!history) {
        std::cerr << "history_seed: " << history.error() << '\n';
        return 1;
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    // A flag of its own: the app's first start still imports its (empty) local-storage list.
    const auto added = (*history)->import(tarvin::conversations_from_page(list, now), "bench-seed");
    if (!added) {
        std::cerr << "history_seed: " << added.error() << '\n';
        return 1;
    }
    std::cout << *added << '\n';
    return 0;
}

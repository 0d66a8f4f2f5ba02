#pragma once
#include <exception>
#include <utility>

#include "control/platform/platform.h"
#include "host/core/command_table.h"

namespace tarvin {

// Shared by the computer-control command bodies.
inline constexpr const char* no_capture_yet = "هنوز عکسی از صفحه گرفته نشده";
inline constexpr const char* no_control = "computer control is unavailable";

// Runs blocking platform work; an exception thrown inside becomes the command's failure text.
template <class Work>
Result<Json> guarded(Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const std::exception& e) {
        return fail(ErrorKind::unavailable, e.what());
    }
}

}  // namespace tarvin

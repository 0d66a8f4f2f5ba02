#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvin::control::linux_shared {

// An accessible object: the bus name of its application and its object path.
struct AccessibleRef {
    std::string bus;
    std::string path;

    friend bool operator==(const AccessibleRef&, const AccessibleRef&) = default;
};

// What the searches of this layer read of the accessibility tree: the AT-SPI bus, or a test
// double. What cannot be read answers nothing (an empty list for children).
class AccessibleTree {
public:
    virtual ~AccessibleTree() = default;

    virtual std::vector<AccessibleRef> children(const AccessibleRef& a) = 0;
    // The state set as a 64-bit mask of AtspiStateType bits.
    virtual std::optional<std::uint64_t> states(const AccessibleRef& a) = 0;
    // An AtspiRole.
    virtual std::optional<std::uint32_t> role(const AccessibleRef& a) = 0;
};

// Whether a state mask holds an AtspiStateType.
inline bool has_state(std::uint64_t mask, int state) { return (mask >> state) & 1; }

}  // namespace tarvin::control::linux_shared

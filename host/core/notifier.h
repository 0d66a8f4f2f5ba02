#pragma once
#include <string>

#include "base/result.h"

namespace tarvin {

// A desktop notification that something the person waited for has finished. `kind` and
// `target` come back with its activation, so that the page can show that conversation or job.
struct Notice {
    std::string kind;
    std::string target;
    std::string title;
    std::string body;
};

// The desktop's notification service. A notice with the kind and target of an earlier one
// replaces it.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual Result<void> send(const Notice& notice) = 0;
};

}  // namespace tarvin

// The file helpers' step and failure hooks (files_internal.h) for a test's scope.
#pragma once

#include <stdexcept>
#include <utility>

#include "files_internal.h"

namespace showdoc::testing {

// A hook of the file helpers (files_internal.h), set for as long as an object lives.
template <typename Hook, void (*set)(Hook)>
class HookScope {
  public:
    explicit HookScope(Hook hook) { set(std::move(hook)); }
    ~HookScope() { set({}); }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
};

using StepHookScope = HookScope<StepHook, set_step_hook>;
using FailureHookScope = HookScope<FailureHook, set_failure_hook>;

// Thrown by a step hook: the write goes no further, as if the process had stopped there.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped at the step") {}
};

}  // namespace showdoc::testing

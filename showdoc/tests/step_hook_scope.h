// The file helpers' step hook (files_internal.h), set for as long as an object lives.
#pragma once

#include <stdexcept>
#include <utility>

#include "files_internal.h"

namespace showdoc::testing {

class StepHookScope {
  public:
    explicit StepHookScope(StepHook hook) { set_step_hook(std::move(hook)); }
    ~StepHookScope() { set_step_hook({}); }
    StepHookScope(const StepHookScope&) = delete;
    StepHookScope& operator=(const StepHookScope&) = delete;
};

// The file helpers' failure hook (files_internal.h), set for as long as an object lives.
class FailureHookScope {
  public:
    explicit FailureHookScope(FailureHook hook) { set_failure_hook(std::move(hook)); }
    ~FailureHookScope() { set_failure_hook({}); }
    FailureHookScope(const FailureHookScope&) = delete;
    FailureHookScope& operator=(const FailureHookScope&) = delete;
};

// Thrown by a step hook: the write goes no further, as if the process had stopped there.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped at the step") {}
};

}  // namespace showdoc::testing

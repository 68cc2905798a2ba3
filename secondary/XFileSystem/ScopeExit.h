// Runs an action when the scope ends, on every way out of it.
#pragma once

#include <utility>

template <typename Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : Run(std::move(action)) {}
  ~ScopeExit() { Run(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action Run;
};

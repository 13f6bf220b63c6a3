#pragma once
// Which threads serve a machine loop right now (MachineLoop::serving_here).
namespace platform {

inline thread_local int serving_depth = 0;

struct ServingScope {
  ServingScope() { ++serving_depth; }
  ~ServingScope() { --serving_depth; }
  ServingScope(const ServingScope&) = delete;
  ServingScope& operator=(const ServingScope&) = delete;
};

}  // namespace platform

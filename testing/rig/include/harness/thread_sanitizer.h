#pragma once
// Whether this build runs under ThreadSanitizer. The rig runs on one thread on the virtual
// clock, so ThreadSanitizer has nothing to watch in a long walk or soak on it; at its pace
// they take minutes, and its preset leaves them out.
namespace harness {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

}  // namespace harness

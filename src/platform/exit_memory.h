// Memory that lives until the process exits. Freeing a large structure piece
// by piece at the end of a run only costs time: the system takes the whole
// address space back at exit anyway. Under a sanitizer it is freed as usual,
// so that the leak check still accounts for everything.
#pragma once

#include <memory>

namespace qb {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QB_FREE_EVERYTHING 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QB_FREE_EVERYTHING 1
#endif

#ifdef QB_FREE_EVERYTHING
inline constexpr bool kFreeEverything = true;
#else
inline constexpr bool kFreeEverything = false;
#endif

// Hands `object` over to the end of the process: destroyed now where the
// sanitizers watch, else never.
template <typename T>
void KeepUntilExit(std::unique_ptr<T> object) {
  if constexpr (!kFreeEverything) (void)object.release();
}

}  // namespace qb

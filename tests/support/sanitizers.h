// QB_UNDER_ASAN is defined in builds under AddressSanitizer or
// ThreadSanitizer, which keep their own allocator and need far more address
// space than a plain build.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QB_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QB_UNDER_ASAN 1
#endif

#pragma once
// Runs f on a thread with a small stack (256 KiB unless asked otherwise), where
// recursion over a few thousand levels of input would overflow: a test of code
// that must walk deep input with its own stack.
#include <gtest/gtest.h>

#include <cstddef>
#include <pthread.h>

template <class F>
void OnSmallStack(F f, std::size_t stackBytes = 256 * 1024)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, [](void* p) -> void* { (*static_cast<F*>(p))(); return nullptr; }, &f), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

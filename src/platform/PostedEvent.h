// Posting an event to an object that lives on another thread. Qt hands the event over under a
// lock of its own, a bare futex that ThreadSanitizer cannot see, so to it the poster's making of
// the event and the receiver's reading (and Qt's deleting) of it look unordered. PostEvent marks
// the hand-over and ReceiveEvent, first in the receiver's event(), its taking, which orders
// the two for ThreadSanitizer; in other builds they add nothing to postEvent.
#pragma once

#include <QCoreApplication>
#include <QEvent>

#if defined(__SANITIZE_THREAD__)
#define FENNWICK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FENNWICK_TSAN 1
#endif
#endif

#if defined(FENNWICK_TSAN)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

// Qt takes the event over, as with QCoreApplication::postEvent.
inline void PostEvent(QObject* receiver, QEvent* event) {
#if defined(FENNWICK_TSAN)
    __tsan_release(event);
#endif
    QCoreApplication::postEvent(receiver, event);
}

inline void ReceiveEvent(QEvent* event) {
#if defined(FENNWICK_TSAN)
    __tsan_acquire(event);
#else
    static_cast<void>(event);
#endif
}

// ThreadSanitizer reads this when the tests run in the ThreadSanitizer build. Qt itself is not built
// with the sanitizer: QThread hands "finished" to QThread::wait() under a futex-based QMutex that the
// sanitizer cannot see, so the destruction of a QThread after wait() looks like a race with the
// finishing thread's last wake-up. That pair is Qt's own and is suppressed; nothing of ours is.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QWaitCondition::wakeAll\n";
}

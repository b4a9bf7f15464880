// The helper threads of a search, as one group: what a thread's body throws (memory, mostly)
// is kept and thrown again on the thread that joins the group, and a group left while its
// threads run (a thread that could not start, an exception on the starting thread) tells them
// to end and joins them before it goes. So no exception leaves a thread's entry, and no
// joinable std::thread is destroyed.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lumisect {

class SearchThreads {
public:
    // endOthers: what tells the group's threads to end soon; called when a body throws and
    // when the group is left with threads running (a stop flag the bodies read, say).
    explicit SearchThreads(std::function<void()> endOthers) : m_endOthers(std::move(endOthers)) {}
    ~SearchThreads() {
        if (!m_threads.empty()) {
            EndOthers();
            JoinThreads();
        }
    }

    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;

    // Starts a thread on body; throws what starting it throws (std::system_error,
    // std::bad_alloc), with the threads started before still in the group.
    void Start(std::function<void()> body) {
        if (s_pfnStartHook != nullptr) {
            s_pfnStartHook(m_threads.size());
        }
        m_threads.reserve(m_threads.size() + 1);
        m_threads.emplace_back([this, body = std::move(body)] {
            try {
                if (s_pfnBodyHook != nullptr) {
                    s_pfnBodyHook();
                }
                body();
            } catch (...) {
                Keep(std::current_exception());
            }
        });
    }

    // Waits for every thread; then throws the first exception a body threw, if any.
    void Join() {
        JoinThreads();
        if (m_failure) {
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        }
    }

    // Called before each thread of a group starts, with the number started before it in the
    // group; tests put in one that throws as a thread that cannot start does. nullptr for none.
    using StartHook = void (*)(std::size_t started);
    // Called on each helper thread before its body; tests put in one that throws as an
    // allocation that fails there does. nullptr for none.
    using BodyHook = void (*)();
    static void SetHooks(StartHook pfnStart, BodyHook pfnBody) noexcept {
        s_pfnStartHook = pfnStart;
        s_pfnBodyHook = pfnBody;
    }

private:
    void Keep(std::exception_ptr failure) noexcept {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_failure) {
                m_failure = std::move(failure);
            }
        }
        EndOthers();
    }
    void EndOthers() noexcept {
        if (m_endOthers) {
            m_endOthers();
        }
    }
    void JoinThreads() noexcept {
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }

    std::function<void()> m_endOthers;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::exception_ptr m_failure;
    static inline StartHook s_pfnStartHook = nullptr;
    static inline BodyHook s_pfnBodyHook = nullptr;
};

} // namespace lumisect

// The event loop of the program without a window: its timers keep the
// window timers' rules and fire earliest first, tasks posted from other
// threads all run on the loop's thread in each thread's order, a readable
// descriptor is handed to its handler, and an idle loop sleeps until woken.
#include "platform/event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace kalorvis {
namespace {

TEST(EventLoopTimer, KeepsTheWindowTimersRules) {
    EventLoop loop;
    LoopTimer timer(loop, 60000);
    EXPECT_FALSE(timer.enabled());
    timer.setInterval(50000);  // stopped: only stored
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(timer.interval(), 50000);

    const std::int64_t before = EventLoop::nowMs();
    timer.setEnabled(true);
    const std::int64_t due = timer.dueMs();
    EXPECT_GE(due, before + 50000);
    timer.setEnabled(true);  // running: no restart
    EXPECT_EQ(timer.dueMs(), due);

    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::int64_t restarted = EventLoop::nowMs();
    timer.setInterval(50000);  // running: the countdown starts again
    EXPECT_GE(timer.dueMs(), restarted + 50000);
    EXPECT_GT(timer.dueMs(), due);
    timer.setEnabled(false);
    EXPECT_FALSE(timer.enabled());
}

TEST(EventLoopTimer, FireEarliestDueFirstAndSingleShotsOnce) {
    EventLoop loop;
    std::vector<int> fired;
    std::vector<std::unique_ptr<LoopTimer>> timers;
    for (const int ms : {30, 10, 20}) {
        auto timer = std::make_unique<LoopTimer>(loop, ms, [&fired, ms] { fired.push_back(ms); });
        timer->setSingleShot(true);
        timers.push_back(std::move(timer));
    }
    LoopTimer end(loop, 60, [&] { loop.quit(); });
    for (auto& timer : timers) timer->setEnabled(true);
    end.setEnabled(true);
    loop.run();
    EXPECT_EQ(fired, (std::vector<int>{10, 20, 30}));
    for (auto& timer : timers) EXPECT_FALSE(timer->enabled());
}

TEST(EventLoopTimer, RepeatsUntilStoppedAndATickMayDestroyAnother) {
    EventLoop loop;
    int ticks = 0;
    auto doomed = std::make_unique<LoopTimer>(loop, 1, [] { FAIL() << "a destroyed timer fired"; });
    LoopTimer repeating(loop, 1);
    repeating.setTick([&] {
        doomed.reset();  // due in the same round, maybe: it must not fire
        if (++ticks == 3) {
            repeating.setEnabled(false);
            loop.quit();
        }
    });
    repeating.setEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    doomed->setEnabled(true);
    loop.run();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(repeating.enabled());
}

// Several threads post numbered tasks at random moments; whatever the
// interleaving, every task runs once, on the loop's thread, and each
// thread's tasks in the order it posted them (the model: one counter per
// thread).
TEST(EventLoopPosts, EveryTaskRunsOnceInEachThreadsOrder) {
    std::mt19937 random(20270101);
    for (int round = 0; round < 20; ++round) {
        const int threads = 1 + static_cast<int>(random() % 6);
        const int perThread = 1 + static_cast<int>(random() % 300);
        EventLoop loop;
        std::vector<int> next(static_cast<std::size_t>(threads), 0);
        std::atomic<int> wrongOrder{0}, elsewhere{0}, ran{0};
        std::thread::id loopThread;
        std::vector<std::thread> posters;
        const auto seed = static_cast<unsigned>(random());
        for (int t = 0; t < threads; ++t) {
            posters.emplace_back([&, t] {
                std::mt19937 pause(seed + static_cast<unsigned>(t));
                for (int i = 0; i < perThread; ++i) {
                    if (pause() % 8 == 0) std::this_thread::yield();
                    loop.post([&, t, i] {
                        if (std::this_thread::get_id() != loopThread) ++elsewhere;
                        if (next[static_cast<std::size_t>(t)]++ != i) ++wrongOrder;
                        if (++ran == threads * perThread) loop.quit();
                    });
                }
            });
        }
        loopThread = std::this_thread::get_id();
        loop.run();
        for (auto& poster : posters) poster.join();
        EXPECT_EQ(ran, threads * perThread) << "round " << round;
        EXPECT_EQ(wrongOrder, 0) << "round " << round;
        EXPECT_EQ(elsewhere, 0) << "round " << round;
    }
}

TEST(EventLoopPosts, ATaskPostedByATaskRunsAfterIt) {
    EventLoop loop;
    std::vector<int> order;
    loop.post([&] {
        loop.post([&] {
            order.push_back(3);
            loop.quit();
        });
        order.push_back(1);
    });
    loop.post([&] { order.push_back(2); });
    loop.run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventLoopPosts, QuitLeavesLaterTasksForTheNextRun) {
    EventLoop loop;
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        loop.quit();
    });
    loop.post([&] { order.push_back(2); });
    loop.run();
    EXPECT_EQ(order, (std::vector<int>{1}));
    loop.post([&] {
        order.push_back(3);
        loop.quit();
    });
    loop.run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventLoopDescriptors, AReadableDescriptorGoesToItsHandlerOnTheLoopsThread) {
    EventLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string got;
    bool onLoopThread = false;
    const auto loopThread = std::this_thread::get_id();
    loop.watchReadable(fds[0], [&] {
        char buffer[16];
        const auto n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        onLoopThread = std::this_thread::get_id() == loopThread;
        if (got == "abc") loop.quit();
    });
    std::thread writer([&] { ASSERT_EQ(::write(fds[1], "abc", 3), 3); });
    loop.run();
    writer.join();
    loop.stopWatching(fds[0]);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(got, "abc");
    EXPECT_TRUE(onLoopThread);
}

// Idle with a timer an hour away: the loop sleeps in poll() until another
// thread's quit() wakes it; it never looks by itself.
TEST(EventLoopIdle, SleepsUntilWoken) {
    EventLoop loop;
    LoopTimer far(loop, 3600 * 1000, [] { FAIL() << "an hour passed?"; });
    far.setEnabled(true);
    std::thread quitter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        loop.quit();
    });
    loop.run();
    quitter.join();
    // One wake-up for the quit (a second only if a signal interrupted poll).
    EXPECT_LE(loop.wakeUps(), 2u);
    EXPECT_GE(loop.wakeUps(), 1u);
}

}  // namespace
}  // namespace kalorvis

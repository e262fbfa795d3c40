#pragma once
// Delayed calls by method name and routines, resumed by the frame loop.
//
// Due work runs in due order, then in scheduling order: first game-time
// entries (delayed calls, routine waits, timed destroys), then real-time
// waits, then routines waiting for the next frame or a condition. Work
// scheduled while due work runs waits for the next frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace engine {

class Component;
class Log;
struct MethodInfo;

class Scheduler {
 public:
  Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void invoke(Component& owner, const MethodInfo& method, Micros delay);
  void cancelInvoke(Component& owner, const std::string& method);  // empty name: all of them
  bool isInvoking(const Component& owner, const std::string& method) const;  // empty name: any
  // A call of engine work after a game-time delay, dropped when `guard` is gone.
  void after(Micros delay, std::shared_ptr<Life> guard, std::function<void()> fn);

  RoutineHandle start(Component& owner, Routine routine);
  void stop(RoutineHandle h);
  void stopAll(Component& owner);
  bool running(RoutineHandle h) const;
  size_t routineCount() const { return routines_.size(); }
  size_t pendingCount() const { return gameQueue_.size() + realQueue_.size(); }

  // Runs what is due now (frame loop phase), then sweeps stopped routines.
  void runDue();
  // Destroys the frames of stopped routines; never from inside a routine.
  void sweep();

 private:
  struct Entry {
    Micros due;
    std::uint64_t seq;
    enum class Kind { Invoke, Wake, Callback } kind;
    Component* owner;
    std::shared_ptr<Life> guard;
    const MethodInfo* method;
    std::uint64_t routine;
    std::function<void()> fn;
    bool cancelled;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
  };
  struct RoutineState {
    Routine::handle_type frame;
    Component* owner;
    std::shared_ptr<Life> guard;
    bool stopped = false;
  };
  struct FrameWaiter {
    std::uint64_t routine;
    std::int64_t frame;  // resumes on a later frame than this one
  };

  void push(std::vector<Entry>& q, Entry e);
  void runQueue(std::vector<Entry>& q, Micros now, std::uint64_t seqLimit);
  void execute(Entry& e);
  void resume(std::uint64_t id);
  void park(std::uint64_t id);  // queue a suspended routine by what it waits for
  void finish(std::uint64_t id);

  const Time& time_;
  Log& log_;
  std::vector<Entry> gameQueue_, realQueue_;  // heaps
  std::vector<FrameWaiter> frameWaiters_;
  std::unordered_map<std::uint64_t, RoutineState> routines_;
  std::uint64_t nextSeq_ = 1, nextRoutine_ = 1;
  int resuming_ = 0;
};

}  // namespace engine

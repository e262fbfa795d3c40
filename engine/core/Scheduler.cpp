/*
 * Runs delayed calls and coroutine frames from two time-ordered heaps plus a list of frame
 * waiters. A routine passes from start to resume, which runs it to its next suspension; park then
 * files it under what it waits for, and runDue brings it back to resume. Stopping only marks a
 * routine, and sweep later destroys the frame. Shared guards tell whether an owner still exists,
 * so owner counters are touched only while it does.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Log.h"

namespace engine {

Scheduler::~Scheduler() {
  // start released these frames from their Routine objects, so the scheduler owns them and must
  // destroy those still suspended.
  for (auto& [id, r] : routines_) r.frame.destroy();
}

void Scheduler::push(std::vector<Entry>& q, Entry e) {
  q.push_back(std::move(e));
  std::push_heap(q.begin(), q.end(), Later{});
}

void Scheduler::invoke(Component& owner, const MethodInfo& method, Micros delay) {
  ++owner.invokesPending_;
  // A negative delay counts as zero. The sequence number breaks ties: of two entries due at 500,
  // number 3 runs before number 4.
  push(gameQueue_, {time_.gameNow() + std::max<Micros>(delay, 0), nextSeq_++, Entry::Kind::Invoke, &owner,
                    owner.life(), &method, 0, {}, false});
}

void Scheduler::after(Micros delay, std::shared_ptr<Life> guard, std::function<void()> fn) {
  push(gameQueue_, {time_.gameNow() + std::max<Micros>(delay, 0), nextSeq_++, Entry::Kind::Callback, nullptr,
                    std::move(guard), nullptr, 0, std::move(fn), false});
}

void Scheduler::cancelInvoke(Component& owner, const std::string& method) {
  if (owner.invokesPending_ == 0) return;
  for (Entry& e : gameQueue_) {
    if (e.kind == Entry::Kind::Invoke && !e.cancelled && e.guard == owner.life() &&
        (method.empty() || e.method->name == method)) {
      // Only marked, because erasing from the middle would break the heap order. runQueue discards
      // the entry once it comes due, and pendingCount includes it until then.
      e.cancelled = true;
      --owner.invokesPending_;
    }
  }
}

bool Scheduler::isInvoking(const Component& owner, const std::string& method) const {
  if (owner.invokesPending_ == 0) return false;
  if (method.empty()) return true;
  for (const Entry& e : gameQueue_)
    if (e.kind == Entry::Kind::Invoke && !e.cancelled && e.guard == owner.life() && e.method->name == method)
      return true;
  return false;
}

RoutineHandle Scheduler::start(Component& owner, Routine routine) {
  Routine::handle_type frame = routine.release();
  if (!frame) return {};
  std::uint64_t id = nextRoutine_++;
  // The map entry and the raised count must exist before resume, which looks the id up and may
  // finish the routine at once, lowering the count again.
  routines_.emplace(id, RoutineState{frame, &owner, owner.life()});
  ++owner.routinesRunning_;
  resume(id);  // runs at once up to its first wait
  return {id};
}

void Scheduler::stop(RoutineHandle h) {
  auto it = routines_.find(h.id);
  if (it == routines_.end() || it->second.stopped) return;
  // The frame stays intact because a routine may stop itself while it is executing.
  it->second.stopped = true;
  if (it->second.guard->target) --it->second.owner->routinesRunning_;
}

void Scheduler::stopAll(Component& owner) {
  if (owner.routinesRunning_ == 0) return;
  for (auto& [id, r] : routines_)
    if (r.guard == owner.life() && !r.stopped) r.stopped = true;
  owner.routinesRunning_ = 0;
}

bool Scheduler::running(RoutineHandle h) const {
  auto it = routines_.find(h.id);
  return it != routines_.end() && !it->second.stopped && it->second.guard->target;
}

void Scheduler::resume(std::uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end() || it->second.stopped || !it->second.guard->target) return;
  Routine::handle_type frame = it->second.frame;
  // Clears the previous wait, so a routine that suspends without setting a new one has kind None
  // and is parked for the next frame.
  frame.promise().wait = {};
  // A counter rather than a flag, since a running routine can start another and nest this call.
  // While it is above zero, sweep leaves every frame alone.
  ++resuming_;
  frame.resume();
  --resuming_;
  it = routines_.find(id);  // the map may have grown while it ran
  if (frame.done()) {
    if (frame.promise().error) {
      try {
        std::rethrow_exception(frame.promise().error);
      } catch (const std::exception& e) {
        log_.error(std::string("routine of ") + it->second.owner->typeName() + " failed: " + e.what());
      } catch (...) {
        log_.error("routine failed");
      }
    }
    finish(id);
  } else if (!it->second.stopped) {
    park(id);
  }
}

void Scheduler::finish(std::uint64_t id) {
  auto it = routines_.find(id);
  // A routine that stopped itself before returning has already been taken off the owner's count.
  if (!it->second.stopped) {
    it->second.stopped = true;
    if (it->second.guard->target) --it->second.owner->routinesRunning_;
  }
  // Finished: the frame sits at its final suspension and is destroyed by the sweep.
}

void Scheduler::park(std::uint64_t id) {
  RoutineWait& w = routines_.at(id).frame.promise().wait;
  switch (w.kind) {
    case RoutineWait::Kind::GameTime:
      push(gameQueue_, {time_.gameNow() + w.duration, nextSeq_++, Entry::Kind::Wake, nullptr, nullptr, nullptr, id, {}, false});
      break;
    case RoutineWait::Kind::RealTime:
      push(realQueue_, {time_.realNow() + w.duration, nextSeq_++, Entry::Kind::Wake, nullptr, nullptr, nullptr, id, {}, false});
      break;
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::Until:
      frameWaiters_.push_back({id, time_.frameCount()});
      break;
  }
}

void Scheduler::execute(Entry& e) {
  switch (e.kind) {
    case Entry::Kind::Invoke:
      if (!e.guard->target) return;  // the component is gone
      // Lowered before the call, so the method no longer sees this entry as pending and can
      // schedule itself again.
      --e.owner->invokesPending_;
      try {
        e.method->call(*e.owner, MethodArg::none());
      } catch (const std::exception& ex) {
        log_.error("delayed call " + e.owner->typeName() + "." + e.method->name + " failed: " + ex.what());
      }
      return;
    case Entry::Kind::Wake:
      resume(e.routine);
      return;
    case Entry::Kind::Callback:
      // A callback without a guard runs unconditionally.
      if (e.guard && !e.guard->target) return;
      try {
        e.fn();
      } catch (const std::exception& ex) {
        log_.error(std::string("delayed engine call failed: ") + ex.what());
      }
      return;
  }
}

void Scheduler::runQueue(std::vector<Entry>& q, Micros now, std::uint64_t seqLimit) {
  std::vector<Entry> later;  // scheduled during this pass: next frame
  while (!q.empty() && q.front().due <= now) {
    std::pop_heap(q.begin(), q.end(), Later{});
    // Moved out of the heap first, because executing it may push to the same vector and reallocate
    // it.
    Entry e = std::move(q.back());
    q.pop_back();
    if (e.cancelled) continue;
    // With a limit of 8, a zero-delay call made during this pass gets number 8 or higher and is
    // set aside. Otherwise a call that keeps rescheduling itself with no delay would never let the
    // loop end.
    if (e.seq >= seqLimit) {
      later.push_back(std::move(e));
      continue;
    }
    execute(e);
  }
  for (Entry& e : later) push(q, std::move(e));
}

void Scheduler::runDue() {
  // Taken once for both queues, so a real-time wait begun by game-time work is also held back.
  const std::uint64_t seqLimit = nextSeq_;
  runQueue(gameQueue_, time_.gameNow(), seqLimit);
  runQueue(realQueue_, time_.realNow(), seqLimit);

  std::vector<FrameWaiter> waiting;
  // Swapped out because resume can park routines into frameWaiters_ during the loop.
  waiting.swap(frameWaiters_);
  for (const FrameWaiter& w : waiting) {
    auto it = routines_.find(w.routine);
    if (it == routines_.end() || it->second.stopped || !it->second.guard->target) continue;
    // A routine parked on frame 10 is kept while the count is 10 and can resume from 11.
    if (w.frame >= time_.frameCount()) {
      frameWaiters_.push_back(w);
      continue;
    }
    RoutineWait& wait = it->second.frame.promise().wait;
    bool ready = true;
    if (wait.kind == RoutineWait::Kind::Until) {
      try {
        ready = wait.until();
      } catch (const std::exception& ex) {
        log_.error(std::string("routine condition failed: ") + ex.what());
        it->second.stopped = true;
        if (it->second.guard->target) --it->second.owner->routinesRunning_;
        continue;
      }
    }
    if (ready) resume(w.routine);
    else frameWaiters_.push_back(w);
  }
  sweep();
}

void Scheduler::sweep() {
  if (resuming_ > 0) return;
  for (auto it = routines_.begin(); it != routines_.end();) {
    RoutineState& r = it->second;
    if (r.stopped || !r.guard->target) {
      r.frame.destroy();
      it = routines_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine

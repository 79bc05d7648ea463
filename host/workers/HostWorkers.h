// HostWorkers.h - a few threads of the host's own that share the work it
// does once the plug-in's calls are all done: the plan's geometry of a
// map of hundreds of thousands of brushes.
//
// The run's exit guard (vekHostPlatform::GuardProcessEnds) traps the exit
// system call of every thread that ends without the host's words, and
// while a plug-in call runs takes such an end for the plug-in ending the
// process. So a worker never ends: the first parallel step starts them,
// each takes its share of a step and then parks, waiting for the next
// step, for the rest of the process's life; the process's own end, made
// through the host's guarded exit, takes the parked workers with it.
// Steps are given only by the host's one calling thread and only after
// the plug-in's last call has returned, so that no worker runs beside a
// plug-in call and the plug-in never sees a thread it did not start.
#ifndef VEKHOST_WORKERS_HOSTWORKERS_H
#define VEKHOST_WORKERS_HOSTWORKERS_H

#include <cstddef>
#include <functional>

namespace vekHost {

// The most threads a step runs on, the calling thread included: the host
// shares its machine with the builds and runs beside it.
constexpr std::size_t kMostStepThreads = 4;

// Calls task(i) once for every i below count, in no set order, on the
// calling thread and the parked workers, and returns once every call has
// returned. A task throws nothing and touches only what its i owns or
// what no other task writes. Where no worker could be started, the
// machine has one processor, or the process is a child forked after the
// workers started (it has none of them), the calling thread makes every
// call itself.
// Not for a task that itself runs a step.
void RunHostTasks(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace vekHost

#endif  // VEKHOST_WORKERS_HOSTWORKERS_H

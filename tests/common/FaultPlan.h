// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "FaultCalls.h"

#include <string>
#include <utility>

// The tests' plan on the record layer's fault seam: raising k = 1, 2, ... until an
// operation completes walks every failure the operation can meet.
namespace RecordFaults {

// Fails the k-th step (1-based) made after it is made, once; counts every step it sees.
class TFaultPlan {
public:
    // Installs itself as the hook (asking the previous one about the other steps); the
    // destructor puts the previous one back.
    TFaultPlan(long failAt, int err, bool partial = false)
        : FailAt(failAt), Err(err), Partial(partial) {
        Previous = SetHook([this](TStep step, const std::string &path) {
            ++Steps;
            if (!HasFired && Steps == FailAt) {
                HasFired = true;
                Step = step;
                Path = path;
                TFault fault;
                fault.Errno = Err;
                fault.Partial = Partial;
                return fault;
            }
            return Previous ? Previous(step, path) : TFault{};
        });
    }
    ~TFaultPlan() { SetHook(std::move(Previous)); }
    TFaultPlan(const TFaultPlan &) = delete;
    TFaultPlan &operator=(const TFaultPlan &) = delete;

    bool Fired() const { return HasFired; }
    long StepsSeen() const { return Steps; }
    TStep FiredStep() const { return Step; }
    const std::string &FiredPath() const { return Path; }

private:
    long FailAt;
    int Err;
    bool Partial;
    long Steps = 0;
    bool HasFired = false;
    TStep Step = TStep::Open;
    std::string Path;
    THook Previous;
};

} // namespace RecordFaults

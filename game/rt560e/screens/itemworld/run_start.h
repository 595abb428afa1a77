#pragma once
// The start of a run from the item-world gate is all or nothing: what the
// preparation changes is taken before it, and put back when event script 13
// cannot start.

#include <cstdint>
#include <memory>

namespace ItemWorldGate {

struct stcRunStartSaved;

class clsRunStart {
public:
    // Takes what a run start changes, with the chosen list slot.
    clsRunStart(int32_t list, int32_t entry);
    ~clsRunStart();
    clsRunStart(const clsRunStart&) = delete;
    clsRunStart& operator=(const clsRunStart&) = delete;
    // Starts event script 13; when it cannot start, everything taken is
    // put back. True when it started.
    bool mStartScript();

private:
    std::unique_ptr<stcRunStartSaved> mSaved;
};

// Set once a run has started from the screen (its confirmation then takes
// no more input); cleared by the screen's reset.
bool RunStarted();
void SetRunStarted(bool started);

// The party counted with a deploy limit of 10; when nobody can be deployed,
// the two-line popup at y (246 unless given) for `frames` frames and sound
// effect 4, and false.
bool PartyCanDeploy(int32_t frames, int32_t y = 246);

// The shared steps of a run start: party snapshot with game flag 2061, the
// random-floor record reset.
void TakeSnapshotAndResetFloor();
// The special-result counters and the run tallies of a new run.
void ResetRunTallies();

}  // namespace ItemWorldGate

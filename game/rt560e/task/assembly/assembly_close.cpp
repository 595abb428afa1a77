// The bill effects' side of the vote: state 102 (the final result window)
// and state 1300 (notices, release and end).

#include "game/rt560e/task/assembly/assembly_hall.h"
#include "game/rt560e/task/assembly/assembly_vote.h"

// Stand-in until the bill effects and closing are built (issue "Passed bills
// and bill screens: effects and closing, ..."): the final result window
// applies no effect and goes on to the closing at once.
void gAssemblyFinalResultStep(stcAssemblySession* session) { session->mState = 1300; }

// Stand-in until the bill effects and closing are built (issue "Passed bills
// and bill screens: effects and closing, ..."): the closing bumps the
// senators' counts, releases the hall, starts the end script and idles.
void gAssemblyClosingStep(stcAssemblySession* session) {
    gBumpSenatorSessionCounts(session);
    gReleaseAssemblyHall(session);
    gStartAssemblyEndScript();
    session->mState = 10000;
}

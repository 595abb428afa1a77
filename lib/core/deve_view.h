#pragma once
// The developer view's per-frame step. This build carries no developer view:
// the step does nothing.

int UpdateDeveView();

#pragma once
// Movie playback start-up, per-frame step and shut-down.

int InitMovie();
int UpdateMovie();
int TermMovie();

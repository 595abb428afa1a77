// The process entry: hands over to the engine's Windows-style entry point,
// which ignores its command line.
#include "core/entry.h"

int main() { return WinMain(platform::window::GetModuleHandle(), nullptr, "", 0); }

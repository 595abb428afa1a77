// The process entry: hands over to the engine's Windows-style entry point,
// which ignores its command line.
#include "app/entry.h"

int main() { return WinMain(platform::window::GetModuleHandle(), nullptr, "", 0); }

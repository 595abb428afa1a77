/*
 * Returns 0 from a step that reads and changes nothing.
 */
#include "core/deve_view.h"

int UpdateDeveView() { return 0; }

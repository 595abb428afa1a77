#include "game/add/system/load/loadqueue/loadqueue.h"

clsLoadQueueManager* g_LoadQueueMgr = nullptr;

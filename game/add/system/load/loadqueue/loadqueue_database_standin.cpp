// Stand-in until the database load is built: nothing is queued.
#include "game/add/system/load/loadqueue/loadqueue_database.h"

bool QueueDatabaseTables() { return true; }

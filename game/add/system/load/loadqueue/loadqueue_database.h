#pragma once
// The database load program: queues the loading of the game database's
// tables from the open database archive of the text language, as one ordered
// batch on ring 1. It is the function of a callback item of the load
// programs: false while ring 0 is busy (ask again), true once queued.
//
// Stand-in until the database load is built: queues nothing and answers
// true (loadqueue_database_standin.cpp), so that the start-up program runs
// to its end.

bool QueueDatabaseTables();

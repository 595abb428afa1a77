#pragma once
// The database load program: one batch of load items that reads every
// member of the text language's database archive and binds it to its table
// global (the route member through its binder), then the script and talk
// data and the PC tables kept in the same archive, then rebuilds the
// encyclopedia from the fresh tables. The start-up load program and the
// title screen's data reload both run it as the function of a callback item
// in ring 1, after a pack item that opened and registered the archive.

#include <cstdint>

#include "game/add/system/load/loadqueue/pc_tables.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/wrap/tisk/common/tov_memory.h"

// The database archive of a text language: 0 and any number outside 0-5
// English, 1 Japanese, 2 French, 3 Korean, 4 traditional and 5 simplified
// Chinese.
const char* gGetDatabaseArchivePath(uint32_t textLanguage);

// One member of the archive bound to its table on finishing. A missing or
// empty member, or one whose layout does not fit, leaves the table empty
// (and is named on the error stream); the buffer is then freed, else the
// table keeps it for the rest of the run.
template <class Table>
class clsLoadQueue_Database_MRV : public clsLoadQueue_Member {
public:
    clsLoadQueue_Database_MRV(clsFileBase* archive, Table* target, const char* member)
        : clsLoadQueue_Member(archive, member), mTarget(target) {}

    void mFinish() override {
        if (!gBindDataBase(mTarget, mBuffer, mSize, mPath)) tovMemFree(mBuffer);
        mBuffer = nullptr;
    }

    Table* mTarget;
};

// One member handed to a bind function on finishing; the function answers
// whether it kept the buffer (else the item frees it).
class clsLoadQueue_Database_OLD : public clsLoadQueue_Member {
public:
    using BindFunction = bool (*)(uint8_t* buffer, uint64_t size);

    clsLoadQueue_Database_OLD(clsFileBase* archive, BindFunction bind, const char* member)
        : clsLoadQueue_Member(archive, member), mBindFunction(bind) {}

    void mFinish() override;

    BindFunction mBindFunction;
};

// The program: false (nothing queued) while ring 0 holds an entry, so that
// it is polled again; otherwise queues its 73 items in ring 1 and answers
// true. An archive that is not registered under the language's path is
// named on the error stream, and every item then finishes with its table
// empty.
bool QueueDatabaseTables();

// The batch's last step: the encyclopedia's lists rebuilt from the new
// tables, its record counters cleared first. Always true.
bool gStartupAfterDatabase();

// The encyclopedia belongs to the facility screens, above the load queue:
// the game installs its rebuild here at start-up (none: nothing is rebuilt).
using EncyclopediaRebuild = void (*)(int32_t clearCounters);
void gSetEncyclopediaRebuild(EncyclopediaRebuild rebuild);
